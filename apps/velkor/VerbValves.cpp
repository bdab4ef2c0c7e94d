// velkor valves: list the valve database from its cache files, or read it
// from the instrument first (--read) and write the cache files.

#include <QDir>
#include <cstdio>

#include "apps/velkor/TerminalSession.h"
#include "apps/velkor/Verb.h"
#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "fileio/AppFolders.h"
#include "fileio/FileError.h"

namespace velkor::cli {

namespace {

// The valves lie in one flat list, grouped by manufacturer in order, so index runs on across the
// makers while t restarts. With makers of 3 and 2 valves, the second maker's valves are 3 and 4.
// The counts must not add up to more than Valves holds.
void List(const TValveDatabase& db) {
    std::printf("%d manufacturers, %d valves\n", db.ManufacturerCount(), db.ValveCount());
    int index = 0;
    for (int m = 0; m < db.ManufacturerCount(); ++m) {
        const TManufacturer maker = db.Manufacturer(m);
        std::printf("%s (%d)\n", Printable(maker.Name).c_str(), int(maker.ValveCount));
        for (int t = 0; t < maker.ValveCount; ++t, ++index) {
            const TValve& valve = db.Valves[index];
            std::printf("  %4d  %-16s  typ %2d", index, Printable(db.ValveName(index)).c_str(),
                        int(valve.Typ()));
            if (db.HasPresetting(index))
                std::printf("  presetting %g to %g", double(valve.Min()), double(valve.Max()));
            std::printf("\n");
        }
    }
}

int Valves(const Args& given) {
    const Args& args = given;
    const bool read = TakeFlag(args, "--read");
    const QString folder = TakeCacheFolder(args);
    // Without the option the language is 0; a number outside 0 to MaxDeviceLanguage ends the
    // program.
    const int language = TakeIntOption(args, "--language", 0, 0, MaxDeviceLanguage);
    if (!args.empty()) UsageError("unexpected argument '" + args.front() + "'");

    TTerminalSession t(language, false, folder);
    // A reference to the session's own database, so List shows whatever the read or the cache load
    // put there.
    TValveDatabase& database = t.Valves();
    if (read) {
        const TResult<ValveReadResult> outcome = t.Run<ValveReadResult>(
            [](TDeskSession& s, auto follow) { return s.ReadValves(follow); });
        // Reported apart from the outcome, so the reason for a cache error is printed before the
        // status is decided.
        if (database.CacheError.Failed())
            std::fprintf(stderr, "velkor: %s\n",
                         TerminalMessage(database.CacheError).toUtf8().constData());
        // A read whose cache files were not written counts as a failure too, and no list is
        // printed.
        if (!outcome.Ok() || !outcome->CacheWritten) return 1;
        FinishWhatComes();
    } else if (!database.LoadValveCache(folder)) {
        std::fprintf(stderr,
                     "velkor: no valve cache in %s (manufacturers.bin and valves.bin); "
                     "read it with 'velkor valves --read'\n",
                     QDir(folder).absolutePath().toUtf8().constData());
        return 1;
    }
    // Reached only with a database that was read and cached, or loaded from the cache.
    List(database);
    return 0;
}

// No drawsPages argument, so the default false applies and the verb runs without Qt's GUI part.
const VerbRegistration registration(
    "valves",
    std::string(
        "valves [--read] [--cache DIR] [--language N]\n"
        "                            list the valve database (--read: from the instrument,\n"
        "                            writing the cache files; DIR defaults to ., or to\n"
        "                            ~/.local/share/velkor when installed)\n") +
        DeviceLanguageHelp,
    {{"read"}, {"cache", "DIR"}, {"language", "N"}}, Valves);

}  // namespace

}  // namespace velkor::cli
