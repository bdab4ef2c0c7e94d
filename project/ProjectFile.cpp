/*
 * Saves a project as XML and loads it back. Writing puts out the project's own elements, then one
 * Branch element per counted branch, and fails when the writer's Open or Close fails. Reading
 * takes the elements one at a time and sorts them by nesting depth. ReadProjectFile fills a copy
 * and assigns it only at the end, so a damaged file leaves the caller's project unchanged; damage
 * found on the way becomes a TFailure through ProjectFileFailure.
 */
#include "project/ProjectFile.h"

#include <algorithm>
#include <memory>

#include "project/BranchFields.h"
#include "xml/XmlLoad.h"
#include "xml/XmlSave.h"

namespace velkor {

namespace {

// Element names; constants, so that their lengths are known when compiling.
constexpr QStringView ProjectTag = u"Project";
constexpr QStringView DeviceTag = u"Device";
constexpr QStringView VersionTag = u"Version";
constexpr QStringView NameTag = u"Name";
constexpr QStringView LastChangeTag = u"Last_Change";
constexpr QStringView BranchCountTag = u"Branch_Count";
constexpr QStringView StateTag = u"State";
constexpr QStringView BranchesTag = u"Branches";
constexpr QStringView BranchTag = u"Branch";
constexpr QStringView ValveIndexTag = u"Valve_Index";
constexpr QStringView ValveChksmTag = u"Valve_Chksm";
constexpr char16_t DeviceTitle[] = u"Velkor 10 User Software";
constexpr char16_t VersionText[] = u"0.2.4";

// Nesting depths at which the loader reports the elements of the project.
constexpr int ProjectDepth = 1;
// A Branch element and the fields inside it are both handled at depth 3 (Project, Branches,
// Branch), so a Name there belongs to a branch, while a Name at depth 1 belongs to the project.
constexpr int BranchDepth = 3;

void WriteBranch(CXmlSave& writer, const TBranch& branch, const TDeviceTextCodec& codec) {
    writer.OpenElement(BranchTag);
    writer.WriteString(NameTag, BranchName(branch, codec));
    writer.WriteInt(ValveIndexTag, branch.Valve_Index);
    writer.WriteInt(ValveChksmTag, branch.Valve_Chksm);
    // ReadBranchElement finds these fields by tag, so the order chosen here does not matter for
    // reading.
    for (const BranchFieldIndex index : BranchFileOrder)
        writer.WriteDouble(BranchFields[index].Tag, BranchValue(branch, index));
    writer.CloseElement(BranchTag);
}

// A getter succeeds only on an element of the given name, so one call sets at most one field.
// Other names, Device and Version among them, are passed over.
void ReadProjectElement(const CXmlLoad& loader, TProject& project, const TDeviceTextCodec& codec) {
    QString text;
    std::int16_t number = 0;
    if (loader.GetString(NameTag, text)) {
        SetProjectName(project, codec, text);
    } else if (loader.GetString(LastChangeTag, text)) {
        SetLastChange(project, codec, text);
    } else if (loader.GetShort(BranchCountTag, number)) {
        // Provisional: ReadDocument replaces it by the number of branches it counted.
        project.Branch_Count = number;
    } else if (loader.GetShort(StateTag, number)) {
        // Undoes the cast made when writing: a State of 40000 is stored as -25536 and comes back
        // as 40000.
        project.State = static_cast<std::uint16_t>(number);
    }
}

// Reads through 32 bits because an unsigned word above 32767, such as 40000, does not fit the
// signed short of GetShort. The field is left alone when the element has another name.
bool ReadWord(const CXmlLoad& loader, QStringView name, std::uint16_t& field) {
    std::int32_t value = 0;
    if (!loader.GetInt(name, value)) return false;
    field = static_cast<std::uint16_t>(value);
    return true;
}

void ReadBranchElement(const CXmlLoad& loader, TBranch& branch, const TDeviceTextCodec& codec) {
    // Fields of a packed record cannot be bound to references: go through locals.
    QString text;
    std::uint16_t word = 0;
    double number = 0;
    if (loader.GetString(NameTag, text)) {
        SetBranchName(branch, codec, text);
    } else if (ReadWord(loader, ValveIndexTag, word)) {
        branch.Valve_Index = word;
    } else if (ReadWord(loader, ValveChksmTag, word)) {
        branch.Valve_Chksm = word;
    } else {
        // Whatever is neither the name nor a valve word is looked up by tag in the field table; a
        // tag not found there changes nothing.
        for (const TBranchField& field : BranchFields) {
            if (loader.GetDouble(field.Tag, number)) {
                SetBranchValue(branch, field, number);
                return;
            }
        }
    }
}

// Reads the elements into the project; returns no error or why the document
// is damaged.
TFailure ReadDocument(CXmlLoad& loader, TProject& project, const TDeviceTextCodec& codec,
                      const QString& path, int& branchesInFile) {
    // Index of the branch being filled: -1 until the first Branch element, and MaxBranches once
    // the file holds more than fit, so that the fields of surplus branches are dropped.
    int branch = -1;
    branchesInFile = 0;
    bool rootOpened = false;
    for (;;) {
        if (loader.AtEnd())
            return ProjectFileFailure(
                rootOpened ? ProjectDamage::EndsEarly : ProjectDamage::HoldsNothing, path);
        const int depth = loader.ReadNext();
        if (depth < 0)
            return ProjectFileFailure(ProjectDamage::StrayClose, path,
                                      u'<' + loader.ElementName + u'>');
        // Depth 0 is skipped until the root has been opened; after that it means the root was
        // closed, and only an empty rest is accepted.
        if (depth == 0) {
            if (!rootOpened) continue;
            if (!loader.NothingFollows())
                return ProjectFileFailure(ProjectDamage::MoreAfterEnd, path);
            break;
        }
        rootOpened = true;
        if (loader.ElementName.isEmpty()) continue;  // a tab or line end
        if (depth == ProjectDepth) {
            ReadProjectElement(loader, project, codec);
        } else if (depth == BranchDepth) {
            if (loader.ElementName == BranchTag) {
                ++branchesInFile;
                branch = std::min(branch + 1, MaxBranches);
            } else if (branch >= 0 && branch < MaxBranches) {
                ReadBranchElement(loader, project.Branches[static_cast<std::size_t>(branch)],
                                  codec);
            }
        }
    }
    // The index plus one is the count: -1 gives 0 and 2 gives 3. The cap is for the surplus index
    // MaxBranches, where adding one would give one too many.
    project.Branch_Count = static_cast<std::int16_t>(std::min(branch + 1, MaxBranches));
    return {};
}

}  // namespace

const char* ProjectDamageText(ProjectDamage damage) {
    switch (damage) {
        case ProjectDamage::WrongKind:
            return "not a project file";
        case ProjectDamage::HoldsNothing:
            return "it holds no project";
        case ProjectDamage::EndsEarly:
            return "it ends before the project is closed";
        case ProjectDamage::MoreAfterEnd:
            return "more follows the end of the project";
        case ProjectDamage::StrayClose:
        case ProjectDamage::NotAWholeNumber:
            return CommonDamageText(damage);
    }
    return "";
}

TFailure ProjectFileFailure(ProjectDamage damage, const QString& path, const QString& argument) {
    return {.Code = damage,
            .Path = path,
            .Argument = argument,
            .Detail = {},
            .Text = FileErrorText(FileErrorCode::Damaged),
            .Reason = ProjectDamageText(damage)};
}

TFailure WriteProjectFile(const TProject& project, const QString& path,
                          const TDeviceTextCodec& codec) {
    CXmlSave writer;
    return WriteProjectFile(project, path, codec, writer);
}

TFailure WriteProjectFile(const TProject& project, const QString& path,
                          const TDeviceTextCodec& codec, CXmlSave& writer) {
    if (!writer.Open(path)) return writer.Error();
    // One count serves both the Branch_Count element and the loop, so the two agree in the file.
    const int count = BranchCount(project);
    writer.WriteHeader();
    writer.OpenElement(ProjectTag);
    writer.WriteString(DeviceTag, DeviceTitle);
    writer.WriteString(VersionTag, VersionText);
    writer.WriteString(NameTag, ProjectName(project, codec));
    writer.WriteString(LastChangeTag, LastChange(project, codec));
    writer.WriteInt(BranchCountTag, count);
    writer.WriteShort(StateTag, static_cast<std::int16_t>(project.State));
    writer.OpenElement(BranchesTag);
    for (int i = 0; i < count; ++i)
        WriteBranch(writer, project.Branches[static_cast<std::size_t>(i)], codec);
    writer.CloseElement(BranchesTag);
    writer.CloseElement(ProjectTag);
    if (!writer.Close()) return writer.Error();
    return {};
}

TFailure ReadProjectFile(TProject& project, const QString& path, const TDeviceTextCodec& codec,
                         int* branchesInFile) {
    CXmlLoad loader;
    if (!loader.Open(path)) return ReadFailure(path, loader.ErrorString());
    if (!loader.CheckHeader()) return ProjectFileFailure(ProjectDamage::WrongKind, path);
    // Missing elements keep the values in memory, so read into a copy of the
    // current project and take it over only when the whole file was read.
    auto copy = std::make_unique<TProject>(project);
    // State is the exception to keeping old values: a file without it yields 0, not the state in
    // memory.
    copy->State = 0;
    TFailure damage;
    int branches = 0;
    try {
        damage = ReadDocument(loader, *copy, codec, path, branches);
    } catch (const TXmlConversionError& error) {
        damage =
            ProjectFileFailure(ProjectDamage::NotAWholeNumber, path,
                               QStringLiteral("<%1> ('%2')").arg(error.Element(), error.Text()));
    }
    loader.Close();
    if (damage.Failed()) return damage;
    project = *copy;
    // Set only on success; after a failure the caller's variable is untouched.
    if (branchesInFile) *branchesInFile = branches;
    return {};
}

}  // namespace velkor
