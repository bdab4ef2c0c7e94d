// Cost of applying a language: the records window reloads the catalog and
// translates all its captions at every activation. Goal: LoadCatalog of a
// shipped catalog plus one lookup of every master text stays under 20 ms, and
// a lookup in a full 999-entry catalog under 50 us.

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "bench/BenchSupport.h"
#include "lang/Lang.h"
#include "tests/support/TempDir.h"

using namespace velkor;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    test::TempDir dir;
    const std::filesystem::path shipped =
        std::filesystem::path(VELKOR_SOURCE_DIR) / "data/language";
    for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    }
    const QString folder = QString::fromStdString(dir.Path().string()) + u'/';
    TLanguages languages(folder);
    languages.LoadLanguageList();
    languages.SetCurrentLanguage(1);
    const QStringList master = ReadMasterList(folder + "messages_uk.txt").value_or(QStringList());

    double apply = 1e9;
    for (int round = 0; round < 20; ++round) {
        apply = std::min(apply, bench::SecondsOf([&] {
                             languages.LoadCatalog();
                             for (const QString& text : master) languages.Translate(text);
                         }));
    }
    std::printf("applying a language looks up %lld master texts\n",
                static_cast<long long>(master.size()));
    bench::Result("apply a language (LoadCatalog and every lookup)", apply * 1e3, "ms", "<", 20);

    // A full catalog, looking up its last entry.
    QString full = QString(QChar(0xFEFF));
    for (int i = 0; i < MaxCatalogEntries; ++i)
        full += QStringLiteral("Text number %1;\tT%1\r\n").arg(i);
    QFile file(folder + "messages_cz.txt");
    file.open(QIODevice::WriteOnly);
    for (const QChar c : full) {
        const char bytes[2] = {static_cast<char>(c.unicode() & 0xFF),
                               static_cast<char>(c.unicode() >> 8)};
        file.write(bytes, 2);
    }
    file.close();
    languages.LoadCatalog();
    const QString last = QStringLiteral("Text number %1").arg(MaxCatalogEntries - 1);
    constexpr int lookups = 2000;
    double lookup = 1e9;
    for (int round = 0; round < 10; ++round) {
        lookup = std::min(lookup, bench::SecondsOf([&] {
                              for (int i = 0; i < lookups; ++i) languages.Translate(last);
                          }));
    }
    bench::Result("lookup of the last of 999 catalog entries", lookup / lookups * 1e6, "us", "<",
                  50);
    return 0;
}
