// Where settings, valve cache and language folder are: beside a program run
// from its own folder, in the user's XDG folders for an installed one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "fileio/AppFolders.h"
#include "tests/support/TempDir.h"

namespace velkor {
namespace {

// One layout of folders under a temporary root, with the places expected for it. The name becomes
// part of the gtest test name, so it must be unique and made of letters, digits or underscores.
struct FolderCase {
    const char* name;
    bool prefixData;        // <root>/share/velkor/language exists
    bool ownLanguage;       // <root>/bin/language exists
    bool readOnlyBin;       // bin/ cannot be written (not for root)
    // A value starting with a slash is put under the root; another goes in as it stands, which is
    // how relative XDG paths are tested.
    const char* xdgConfig;  // XDG_CONFIG_HOME under <root>, or null
    const char* xdgData;    // XDG_DATA_HOME under <root>, or null
    bool installed;
    const char* settings;  // expected, under <root>
    const char* cache;     // expected, under <root> ("." stays as it is)
    const char* language;  // expected, under <root>
};

class AppFoldersTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(AppFoldersTest, PlacesSettingsCacheAndLanguage) {
    const FolderCase& c = GetParam();
    if (c.readOnlyBin && ::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    test::TempDir dir;
    const QString root = QString::fromStdString(dir.Path().string());
    QStringList made = {"bin"};
    if (c.prefixData) made << "share/velkor/language";
    if (c.ownLanguage) made << "bin/language";
    for (const QString& folder : made)
        ASSERT_TRUE(QDir(root).mkpath(folder)) << folder.toStdString();
    // Locked after the subfolders are made, since mkpath could not create anything in a bin
    // without write permission.
    if (c.readOnlyBin) QFile::setPermissions(root + "/bin", QFile::ReadOwner | QFile::ExeOwner);

    // Built from nothing, so that HOME and the XDG variables of whoever runs the tests cannot
    // change the result.
    QProcessEnvironment environment;
    environment.insert("HOME", root + "/home");
    if (c.xdgConfig)
        environment.insert("XDG_CONFIG_HOME",
                           c.xdgConfig[0] == '/' ? root + c.xdgConfig : c.xdgConfig);
    if (c.xdgData)
        environment.insert("XDG_DATA_HOME", c.xdgData[0] == '/' ? root + c.xdgData : c.xdgData);
    const TAppFolders folders = AppFoldersFor(root + "/bin/velkordesk", environment);
    // velkor beside it finds the same settings file.
    const QString deskSettings = DeskSettingsFileFor(root + "/bin/velkor", environment);
    // Unlocked once both lookups have run, because they are what has to see the locked folder.
    QFile::setPermissions(root + "/bin", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const auto under = [&](const char* path) {
        return QString(path) == "." ? QString(".") : root + path;
    };
    EXPECT_EQ(folders.Installed, c.installed);
    EXPECT_EQ(folders.SettingsFile, under(c.settings));
    EXPECT_EQ(deskSettings, under(c.settings));
    EXPECT_EQ(folders.CacheFolder, under(c.cache));
    EXPECT_EQ(folders.LanguageFolder, under(c.language));
}

// The program counts as installed when bin cannot be written, or when the prefix has a language
// folder and bin has none of its own. With neither language folder, a writable bin still counts as
// not installed. An installed program takes its folders from XDG, and falls back to .config and
// .local/share under HOME when the variables are unset or relative. ReadOnlyProgramFolder expects
// the share path although no such folder was made, so the language path is given without regard to
// whether it exists.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AppFoldersTest,
    ::testing::Values(FolderCase{"BuildFolder", false, true, false, "/xdg/config", "/xdg/data",
                                 false, "/bin/velkordesk.ini", ".", "/bin/language/"},
                      FolderCase{"UnpackedWithoutLanguage", false, false, false, nullptr, nullptr,
                                 false, "/bin/velkordesk.ini", ".", "/bin/language/"},
                      FolderCase{"InstalledPrefix", true, false, false, "/xdg/config", "/xdg/data",
                                 true, "/xdg/config/velkor/velkordesk.ini", "/xdg/data/velkor",
                                 "/share/velkor/language/"},
                      FolderCase{"InstalledWithoutXdg", true, false, false, nullptr, nullptr, true,
                                 "/home/.config/velkor/velkordesk.ini", "/home/.local/share/velkor",
                                 "/share/velkor/language/"},
                      FolderCase{"RelativeXdgIgnored", true, false, false, "rel/config", "rel/data",
                                 true, "/home/.config/velkor/velkordesk.ini",
                                 "/home/.local/share/velkor", "/share/velkor/language/"},
                      FolderCase{"OwnLanguageBesidePrefix", true, true, false, "/xdg/config",
                                 "/xdg/data", false, "/bin/velkordesk.ini", ".", "/bin/language/"},
                      FolderCase{"ReadOnlyProgramFolder", false, false, true, "/xdg/config",
                                 "/xdg/data", true, "/xdg/config/velkor/velkordesk.ini",
                                 "/xdg/data/velkor", "/share/velkor/language/"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor
