// The one failure type as the windows show it (FailureMessage, translated)
// and as the terminal prints it (TerminalMessage, English), for a failure of
// every domain.

#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "device/DeviceSession.h"
#include "fileio/FileError.h"
#include "lang/FailureMessage.h"
#include "lang/Lang.h"
#include "project/ProjectFile.h"
#include "records/RecordFile.h"
#include "spreadsheet/WorkbookError.h"
#include "tests/lang/LangFiles.h"
#include "tests/support/TempDir.h"
#include "upgrader/UpgradeProcedure.h"

namespace velkor {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int Czech = 1;

struct Row {
    const char* name;
    TFailure failure;
    FailureDomain domain;
    QString window;    // English
    QString czech;     // the same window text in Czech
    QString terminal;  // always English
};

// Each failure has a path, and an argument or a system detail; a path holding
// "%s" shows that it is put in as it is, never filled itself.
std::vector<Row> Rows() {
    const QString proj = u"/home/eva/site %s.proj"_s;
    TFailure project = ProjectFileFailure(ProjectDamage::StrayClose, proj, u"<Branch>"_s);
    project.Detail = u"the loader's words"_s;  // the program's own reason goes first
    return {
        {"file", FileFailure(FileErrorCode::DiskFull, proj, u"No space left on device"_s),
         FailureDomain::File, u"The disk is full: /home/eva/site %s.proj could not be saved"_s,
         u"Disk je plný: /home/eva/site %s.proj nelze uložit"_s,
         u"The disk is full: /home/eva/site %s.proj could not be saved (No space left on "
         u"device)"_s},
        {"project file", project, FailureDomain::ProjectFile,
         u"/home/eva/site %s.proj is damaged and cannot be read (<Branch> closes an element "
         u"that was never opened)"_s,
         u"/home/eva/site %s.proj je poškozen a nelze jej přečíst (<Branch> uzavírá prvek, "
         u"který nebyl otevřen)"_s,
         u"/home/eva/site %s.proj is damaged and cannot be read (<Branch> closes an element "
         u"that was never opened)"_s},
        {"record file",
         RecordFileFailure(RecordDamage::NotAWholeNumber, u"r.r780"_s, u"<Temperature>"_s),
         FailureDomain::RecordFile,
         u"r.r780 is damaged and cannot be read (the element <Temperature> does not hold a "
         u"whole number)"_s,
         u"r.r780 je poškozen a nelze jej přečíst (prvek <Temperature> neobsahuje celé číslo)"_s,
         u"r.r780 is damaged and cannot be read (the element <Temperature> does not hold a "
         u"whole number)"_s},
        {"workbook",
         WorkbookFailure(WorkbookErrorCode::Damaged, u"calc.xlsx"_s,
                         u"xl/worksheets/sheet1.xml: unexpected end of data"_s),
         FailureDomain::Workbook, u"The workbook calc.xlsx is damaged and cannot be read"_s,
         u"Sešit calc.xlsx je poškozen a nelze jej přečíst"_s,
         u"The workbook calc.xlsx is damaged and cannot be read (xl/worksheets/sheet1.xml: "
         u"unexpected end of data)"_s},
        {"device",
         DeviceFailure(DeviceFailureCode::NotResponding,
                       u"Error CRC: the reply's check byte is 0x12"_s),
         FailureDomain::Device, u"Device is not responding"_s, u"Přístroj neodpovídá"_s,
         u"Device is not responding (Error CRC: the reply's check byte is 0x12)"_s},
        // Velkorflash speaks English only: its texts are not in the catalog.
        {"upgrade",
         upgrade::UpgradeFailure(upgrade::UpgradeFailureCode::NotFound,
                                 QString::fromLatin1(upgrade::procedure_text::NotFound)),
         FailureDomain::Upgrade, u"Upgrade failed"_s, u"Upgrade failed"_s,
         u"Upgrade failed (USB Device not found.)"_s},
    };
}

class FailureMessages : public ::testing::Test {
  protected:
    // A copy of the shipped folder, since loading a catalog writes its to-do file.
    test::TempDir dir;
    TLanguages languages{test::FolderOf(dir.Path())};

    void SetUp() override {
        for (const char* name : {"messages.ini", "messages_uk.txt", "messages_cz.txt"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VELKOR_LANGUAGE_SOURCE "/") + name,
                                    test::FolderOf(dir.Path()) + name));
        languages.LoadLanguageList();
    }
};

TEST_F(FailureMessages, EveryDomainInEnglishAndCzechAndOnTheTerminal) {
    const TCatalogScope scope(languages);
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.failure.Failed());
        EXPECT_EQ(row.failure.Domain(), row.domain);
        languages.SetCurrentLanguage(0);
        EXPECT_EQ(FailureMessage(row.failure).toStdString(), row.window.toStdString());
        EXPECT_EQ(TerminalMessage(row.failure).toStdString(), row.terminal.toStdString());
        languages.SetCurrentLanguage(Czech);
        ASSERT_TRUE(languages.LoadCatalog());
        EXPECT_EQ(FailureMessage(row.failure).toStdString(), row.czech.toStdString());
        // The system's words are never translated, and the windows keep them apart.
        if (!row.failure.Detail.isEmpty()) {
            EXPECT_FALSE(FailureMessage(row.failure).contains(row.failure.Detail));
        }
        EXPECT_EQ(TerminalMessage(row.failure).toStdString(), row.terminal.toStdString())
            << "the terminal stays English";
    }
}

TEST_F(FailureMessages, SuccessSaysNothing) {
    const TCatalogScope scope(languages);
    languages.SetCurrentLanguage(Czech);
    ASSERT_TRUE(languages.LoadCatalog());
    const TFailure none;
    EXPECT_FALSE(none.Failed());
    EXPECT_EQ(none.Domain(), FailureDomain::None);
    EXPECT_EQ(FailureMessage(none), "");
    EXPECT_EQ(TerminalMessage(none), "");
}

// Every text the windows translate for a failure of the desk's domains; the
// upgrade's stay English (Velkorflash has no catalog).
TEST_F(FailureMessages, EveryTextOfTheDesksDomainsIsInTheCatalog) {
    const auto master = ReadMasterList(test::FolderOf(dir.Path()) + "messages_uk.txt");
    ASSERT_TRUE(master.has_value());
    std::vector<const char*> texts;
    for (int c = int(FileErrorCode::DiskFull); c <= int(FileErrorCode::ReadFailed); ++c)
        texts.push_back(FileErrorText(FileErrorCode(c)));
    for (int c = int(ProjectDamage::WrongKind); c <= int(ProjectDamage::NotAWholeNumber); ++c)
        texts.push_back(ProjectDamageText(ProjectDamage(c)));
    for (int c = int(RecordDamage::WrongKind); c <= int(RecordDamage::NotAWholeNumber); ++c)
        texts.push_back(RecordDamageText(RecordDamage(c)));
    for (int c = int(WorkbookErrorCode::UnknownFormat); c <= int(WorkbookErrorCode::NoXlsReader);
         ++c)
        texts.push_back(WorkbookErrorText(WorkbookErrorCode(c)));
    for (const DeviceFailureCode c :
         {DeviceFailureCode::NotResponding, DeviceFailureCode::NotConnected})
        texts.push_back(DeviceFailure(c, {}).Text);
    for (const char* text : texts) {
        EXPECT_NE(QString::fromLatin1(text), "");
        EXPECT_TRUE(master->contains(QString::fromLatin1(text))) << text;
    }
}

// A code carries its domain: equal numbers of two domains are two codes.
TEST(FailureCode, CodesOfTwoDomainsNeverMeet) {
    const TFailureCode file = FileErrorCode::DiskFull;
    const TFailureCode project = ProjectDamage::WrongKind;
    ASSERT_EQ(file.Value(), project.Value());
    EXPECT_NE(file, project);
    EXPECT_EQ(file, FileErrorCode::DiskFull);
    EXPECT_NE(file, FileErrorCode::NotFound);
    EXPECT_NE(TFailureCode{}, file);
    EXPECT_EQ(RecordFileFailure(RecordDamage::EndsEarly, u"r.r780"_s).Code,
              RecordDamage::EndsEarly);
    // Project and record files break in the same ways, each in its own domain.
    EXPECT_NE(TFailureCode(ProjectDamage::EndsEarly), TFailureCode(RecordDamage::EndsEarly));
    EXPECT_EQ(ReadFailure(u"/nowhere/p.proj"_s, {}).Code, FileErrorCode::NotFound);
}

}  // namespace
}  // namespace velkor
