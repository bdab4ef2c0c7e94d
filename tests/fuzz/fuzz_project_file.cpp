// The project file: any file either reads, or fails leaving the project as it
// was. A project that was read is written and read again; the two reads must
// agree on every field (numbers to the six decimals the file keeps). Texts are
// written unescaped and the loader treats "<" specially (it ends a text at
// "</" and takes the character after any other "<" unexamined), so a text
// holding "<" may change once; it must then stay as it became.

#include <QString>
#include <cmath>
#include <cstring>
#include <memory>

#include "project/ProjectFile.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

namespace {

// Languages whose tables map both ways: their texts survive being written and
// read again unchanged.
constexpr std::uint16_t SymmetricLanguages[] = {0, 1, 2, 11, 12};

bool Agree(double first, double second) {
    if (std::isnan(first) || std::isnan(second)) return std::isnan(first) && std::isnan(second);
    if (std::isinf(first) || std::isinf(second)) return first == second;
    return std::fabs(first - second) <= 1e-6 + std::fabs(first) * 1e-6;
}

QString Numbers(double first, double second) {
    return QString::number(first, 'g', 17) + " / " + QString::number(second, 'g', 17);
}

enum class TextRule { Exact, OnceForAngles };

void CheckText(const QString& first, const QString& second, TextRule rule, const char* property) {
    if (rule == TextRule::OnceForAngles && first.contains(u'<')) return;
    Check(first == second, property, first + " / " + second);
}

void CheckValue(double first, double second, const char* property) {
    Check(Agree(first, second), property, Numbers(first, second));
}

void CheckBranchesAgree(const TBranch& a, const TBranch& b, const TDeviceTextCodec& codec,
                        TextRule rule) {
    CheckText(BranchName(a, codec), BranchName(b, codec), rule, "branch names agree");
    Check(a.Valve_Index == b.Valve_Index, "valve indexes agree");
    Check(a.Valve_Chksm == b.Valve_Chksm, "valve checksums agree");
    CheckValue(a.Request_Flow, b.Request_Flow, "requested flows agree");
    CheckValue(a.Initial_Presetting, b.Initial_Presetting, "initial presettings agree");
    CheckValue(a.Initial_Pressure, b.Initial_Pressure, "initial pressures agree");
    CheckValue(a.Initial_Flow, b.Initial_Flow, "initial flows agree");
    CheckValue(a.Final_Presetting, b.Final_Presetting, "final presettings agree");
    CheckValue(a.Final_Pressure, b.Final_Pressure, "final pressures agree");
    CheckValue(a.Final_Flow, b.Final_Flow, "final flows agree");
}

void CheckProjectsAgree(const TProject& a, const TProject& b, const TDeviceTextCodec& codec,
                        TextRule rule) {
    Check(a.Branch_Count == b.Branch_Count, "branch counts agree",
          QString::number(a.Branch_Count) + " / " + QString::number(b.Branch_Count));
    Check(a.State == b.State, "project states agree");
    CheckText(ProjectName(a, codec), ProjectName(b, codec), rule, "project names agree");
    CheckText(LastChange(a, codec), LastChange(b, codec), rule, "change stamps agree");
    for (int i = 0; i < BranchCount(a); ++i)
        CheckBranchesAgree(a.Branches[std::size_t(i)], b.Branches[std::size_t(i)], codec, rule);
}

bool HoldsAngle(const TProject& project, const TDeviceTextCodec& codec) {
    bool found =
        ProjectName(project, codec).contains(u'<') || LastChange(project, codec).contains(u'<');
    for (int i = 0; i < BranchCount(project) && !found; ++i)
        found = BranchName(project.Branches[std::size_t(i)], codec).contains(u'<');
    return found;
}

// The project written to a file and read back into a copy of start.
std::unique_ptr<TProject> SavedAndRead(const TProject& project, const TProject& start,
                                       const TDeviceTextCodec& codec) {
    const QString path = fuzz::ScratchPath("copy.proj");
    const TFailure written = WriteProjectFile(project, path, codec);
    Check(!written.Failed(), "a project that was read can be written", TerminalMessage(written));
    auto again = std::make_unique<TProject>(start);
    const TFailure read = ReadProjectFile(*again, path, codec);
    Check(!read.Failed(), "a written project reads back", TerminalMessage(read));
    return again;
}

bool SameBytes(const TProject& a, const TProject& b) {
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b),
                       sizeof(TProject)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto empty = std::make_unique<TProject>();
    TDeviceTextCodec codec;
    codec.DeviceLanguage = SymmetricLanguages[size % std::size(SymmetricLanguages)];

    const QString path = fuzz::ScratchPath("input.proj");
    fuzz::WriteScratchFile(path, fuzz::InputBytes(data, size));
    auto first = std::make_unique<TProject>(*empty);
    const TFailure read = ReadProjectFile(*first, path, codec);
    if (read.Failed()) {
        Check(!TerminalMessage(read).isEmpty(), "a failed read says why");
        Check(SameBytes(*first, *empty), "a failed read leaves the project as it was");
        return 0;
    }
    Check(BranchCount(*first) == first->Branch_Count, "the branch count fits the table");

    const auto second = SavedAndRead(*first, *empty, codec);
    CheckProjectsAgree(*first, *second, codec, TextRule::OnceForAngles);
    if (HoldsAngle(*first, codec))
        CheckProjectsAgree(*second, *SavedAndRead(*second, *empty, codec), codec, TextRule::Exact);
    return 0;
}
