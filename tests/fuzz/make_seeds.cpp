// Writes the fuzz seeds that cannot be copied from data/ as they are: project
// files from the project writer, the valve cache read from a simulated
// instrument, the language files behind their role byte, excerpts of the
// bundled upgrade script, settings files in several encodings, and reply
// plans for the device session.
//
// Usage: fuzz_make_seeds CORPUS_FOLDER (tools/fuzz.sh --seeds runs it).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <cstdio>
#include <memory>

#include "device/DeviceConfig.h"
#include "device/ValveDatabase.h"
#include "project/ProjectDocument.h"
#include "project/ProjectFile.h"
#include "prompt/Prompt.h"
#include "sim/DemoSeed.h"
#include "sim/Emulator.h"
#include "sim/EmulatorDriver.h"
#include "sim/ScriptFlash.h"
#include "transfer/ProjectTransfer.h"

using namespace velkor;

namespace {

// Fills a corpus folder with one subfolder per harness. main stores the folder in corpus before it
// calls a seed function, because Seed builds its paths from it. One simulated Instrument serves
// both ProjectSeeds and ValveCacheSeed, which read through its session; the other functions build
// their bytes from shipped files or from literals. A file that cannot be opened ends the program
// with status 1 inside ReadFile or Seed, so their callers need no error path.
QString corpus;

QString Shipped(const QString& name) { return QStringLiteral(VELKOR_SOURCE_DIR "/data/") + name; }

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

// The harness folder is made on demand and an existing seed of the same name is replaced, so a
// second run into the same corpus leaves one file per name. A short write counts as a failure too,
// because the written count is compared with the size.
void Seed(const QString& harness, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(corpus + u'/' + harness);
    QFile file(corpus + u'/' + harness + u'/' + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Pause returns at once, so a wait that the session asks of its host costs no time here.
class QuietStatus : public TOperationHost {
  public:
    void ShowStatus(const QString&, StatusKind) override {}
    void Pause(int) override {}
};

// Answers each message with Ok and each question for a file name or a text with no value, so an
// operation that asks something goes on without a person.
class NoPrompt : public TPrompt {
  public:
    PromptButton Message(const QString&, const QString&, PromptIcon,
                         const QList<PromptButton>&) override {
        return PromptButton::Ok;
    }
    std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override {
        return {};
    }
    std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override {
        return {};
    }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override {
        return {};
    }
};

// A simulated instrument with the bundled valve database and the demo project.
struct Instrument {
    sim::TEmulator Emulator;
    QuietStatus Status;
    // The session makes its driver through a lambda that holds this and drives the Emulator
    // declared above. An Instrument must therefore stay where it was built: in a copy, the lambda
    // would still drive the first object's emulator. Declared last, the session is also destroyed
    // first.
    TDeviceSession Session{
        Status, {}, [this] { return std::make_unique<sim::TEmulatorDriver>(Emulator); }};
    Instrument() {
        sim::ApplyScriptToFlash(QString(), Emulator);
        sim::SeedDemo(Emulator);
    }
};

// The project writer wants a path, so the bytes take a detour through a temporary file. Each call
// uses the same file name, so the bytes are read and the file removed before the function returns.
QByteArray WrittenProject(const TProject& project, const TDeviceTextCodec& codec) {
    const QString path = QDir::temp().filePath("velkor-seed.proj");
    if (WriteProjectFile(project, path, codec).Failed()) std::exit(1);
    QByteArray bytes = ReadFile(path);
    QFile::remove(path);
    return bytes;
}

void ProjectSeeds(Instrument& instrument) {
    DeviceConfig config;
    TDeviceTextCodec codec;
    NoPrompt prompt;
    TProjectViews views;
    TProjectDocument document;
    ReadProjectFromDevice({instrument.Session, config, codec, prompt, views}, document);
    const QByteArray demo = WrittenProject(document.Project(), codec);

    // Czech names, sentinels and a branch without values.
    auto project = std::make_unique<TProject>();
    // A codec apart from the one the device reading was given, so the Czech names do not depend on
    // the demo project.
    TDeviceTextCodec czech;
    SetProjectName(*project, czech, QStringLiteral("Škola Žďár"));
    StampLastChange(*project, QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
    for (const QString& name :
         {QStringLiteral("Větev 1"), QStringLiteral("Přízemí č. 2"), QStringLiteral("Kotelna")}) {
        // The second argument is the branch to insert after, so count - 1 appends, and an empty
        // project gives -1. The index i runs 0, 1, 2, which makes the valve indexes 0, 3, 6 and
        // the requested flows 125.5, 251 and 376.5. Only the third branch gets the NoValue and
        // NoPresetting sentinels.
        const int i = InsertBranch(*project, BranchCount(*project) - 1);
        InitBranch(*project, i);
        TBranch& b = project->Branches[std::size_t(i)];
        SetBranchName(b, czech, name);
        b.Valve_Index = std::uint16_t(3 * i);
        b.Request_Flow = 125.5 * (i + 1);
        b.Initial_Pressure = i == 2 ? NoValue : 10250.25;
        b.Initial_Presetting = i == 2 ? NoPresetting : 2.5;
    }
    const QByteArray names = WrittenProject(*project, czech);

    Seed("project_file", "demo.proj", demo);
    Seed("project_file", "czech.proj", names);
    Seed("xml_load", "demo.proj", demo);
    // Half the bytes break the document off in the middle, so the loader meets an early end of
    // input.
    Seed("xml_load", "cut.proj", demo.left(demo.size() / 2));
}

void ValveCacheSeed(Instrument& instrument) {
    TDeviceTextCodec codec;
    TValveDatabase db(codec);
    const QString folder = QDir::temp().filePath("velkor-seed-valves");
    QDir().mkpath(folder);
    const TResult<ValveReadResult> read = ReadValveDatabase(instrument.Session, db, folder);
    // A successful read is not enough: the next lines load the cache files from the folder, so the
    // cache must have been written as well.
    if (!read.Ok() || !read->CacheWritten) std::exit(1);
    QByteArray bytes = ReadFile(folder + "/" + TValveDatabase::ManufacturersFile);
    // The first valves are enough; the harness fills the rest as erased flash.
    constexpr int Valves = 40;
    // The manufacturers come first and whole, and the valves follow without a separator. Cutting
    // at a multiple of TValve::Size keeps the last valve complete.
    bytes += ReadFile(folder + "/" + TValveDatabase::ValvesFile).left(Valves * TValve::Size);
    QDir(folder).removeRecursively();
    Seed("valve_cache", "bundled.bin", bytes);
}

void LanguageSeeds() {
    const char* const roles[] = {"messages.ini", "messages_cz.txt", "messages_uk.txt",
                                 "messages_ru.txt"};
    // The role byte is the position in the list, so messages_uk.txt starts with byte 2. Reordering
    // the list would put the wrong role before a file.
    for (int role = 0; role < 4; ++role)
        Seed("languages", roles[role],
             QByteArray(1, char(role)) + ReadFile(Shipped("language/") + roles[role]));
}

void IniSeeds() {
    // The password holds what encodings and parsers treat differently: é is one byte in
    // windows-1250 but two in UTF-8, and the value contains a semicolon, a comma and a single
    // backslash.
    const QString settings = QStringLiteral(
        "; Velkordesk\n[Units]\nFlow=0\nPressure=1\n\n[Options]\nLanguage=2\n\n[Print]\n"
        "Left=10\nRight=10\nTop=15\nBottom=15\n\n[XLS]\nfirst_line=3\ncol_name1=1\n"
        "sheet_password=PlémoKränt;a,b\\c\n");
    QStringEncoder windows1250("windows-1250");
    QByteArray utf16("\xFF\xFE", 2);
    // size() counts 16-bit units, hence twice as many bytes. The units are in the machine's byte
    // order, and the FF FE mark in front announces little-endian.
    utf16.append(reinterpret_cast<const char*>(settings.utf16()), settings.size() * 2);
    Seed("ini", "settings-utf8.ini", settings.toUtf8());
    // replace() changes the string in place, so it works on a copy and leaves settings for the
    // seeds below.
    Seed("ini", "settings-crlf.ini", QString(settings).replace("\n", "\r\n").toUtf8());
    Seed("ini", "settings-1250.ini", windows1250(settings));
    Seed("ini", "settings-utf16.ini", utf16);
    Seed("ini", "messages.ini", ReadFile(Shipped("language/messages.ini")));
}

// Lines around the first use of each directive of the bundled script.
void ScriptSeeds() {
    const QList<QByteArray> lines = ReadFile(Shipped("upgrade/velkor10.upg")).split('\n');
    const char* const marks[] = {"$const",        "$codepage rusky", "$codepage latin",   "$fill",
                                 "$const cstr16", "$const cstr32",   "$firmwaretoprogram"};
    for (const char* mark : marks) {
        qsizetype at = 0;
        while (at < lines.size() && !lines[at].startsWith(mark)) ++at;
        if (at == lines.size()) continue;
        const qsizetype from = std::max<qsizetype>(0, at - 8);
        // An excerpt begins in mid-script, so each one gets the same two opening lines in front.
        QByteArray excerpt = "#0x1D0000\n$erase 29\n";
        for (qsizetype i = from; i < std::min(lines.size(), at + 24); ++i)
            excerpt += lines[i] + '\n';
        // The name drops the dollar sign and turns blanks into dashes, so "$const cstr16" becomes
        // const-cstr16.upg.
        Seed("upgrade_script", QString::fromLatin1(mark).mid(1).replace(' ', '-') + ".upg",
             excerpt);
    }
    Seed("upgrade_script", "error-on-last-line.upg", "$erase 21\n#0x158600\n01 02\n$fill 4 0xZZ\n");
}

void DeviceTextSeeds() {
    struct Text {
        const char* name;
        std::uint8_t language;
        std::uint8_t field;
        QString text;
        const char* encoding;
    };
    const Text texts[] = {
        {"czech", 0, 16, QStringLiteral("Větev č. 12 Žďár"), "windows-1250"},
        {"german", 1, 16, QStringLiteral("Heizkörper Süd"), "windows-1250"},
        {"russian", 11, 16, QStringLiteral("Ветвь 1"), "windows-1251"},
        {"polish", 7, 32, QStringLiteral("Gałąź Źródło"), "windows-1250"},
    };
    for (const Text& t : texts) {
        QStringEncoder encoder(t.encoding);
        // Language byte, field byte, the text in its code page, then the same text in UTF-16, with
        // no lengths between. The Russian seed is 2 + 7 + 14 = 23 bytes.
        QByteArray bytes = QByteArray(1, char(t.language)) + char(t.field) + encoder(t.text);
        bytes.append(reinterpret_cast<const char*>(t.text.utf16()), t.text.size() * 2);
        Seed("device_text", QString::fromLatin1(t.name), bytes);
    }
}

// Command byte, then instrument replies all the way: the whole command runs.
void SessionSeeds() {
    const struct {
        const char* name;
        char command;
        int replies;
    } plans[] = {{"test", 0, 2},
                 {"valve-read", 1, 2000},
                 {"pull", 2, 40},
                 {"pull-push", 3, 100},
                 {"upgrade", 4, 40}};
    for (const auto& plan : plans)
        Seed("device_session", plan.name,
             QByteArray(1, plan.command) + QByteArray(plan.replies, 0));
    // A pull whose project header comes with the fuzzer's data.
    QByteArray header(1, 2);
    // After command 2, two zero bytes let the instrument answer, byte 1 turns to the seed's own
    // data for the next reply, 52 bytes of 0x7F, and 40 zeros hand the rest back to the
    // instrument.
    header += QByteArray(2, 0) + char(1) + QByteArray(52, char(0x7F)) + QByteArray(40, 0);
    Seed("device_session", "pull-odd-header", header);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    corpus = QString::fromLocal8Bit(argv[1]);
    Instrument instrument;
    ProjectSeeds(instrument);
    ValveCacheSeed(instrument);
    LanguageSeeds();
    IniSeeds();
    ScriptSeeds();
    DeviceTextSeeds();
    SessionSeeds();
    return 0;
}
