// The undo steps of the project.

#include "session/ProjectSteps.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "lang/Lang.h"

namespace velkor {

// The steps compare and copy the project as raw bytes, which is valid only while it holds no
// members with their own copying.
static_assert(std::is_trivially_copyable_v<TProject>);

namespace {

const std::uint8_t* Bytes(const TProject& project) {
    return reinterpret_cast<const std::uint8_t*>(&project);
}

}  // namespace

TDocumentIdentity TDocumentIdentity::Of(const TProjectDocument& document) {
    // Values go by position, so their order must match the struct's; two swapped flags would still
    // compile.
    return {document.DocumentName, document.Untitled, document.DeviceBound, document.HasFile};
}

void TDocumentIdentity::ApplyTo(TProjectDocument& document) const {
    document.DocumentName = DocumentName;
    document.Untitled = Untitled;
    document.DeviceBound = DeviceBound;
    document.HasFile = HasFile;
}

TProjectSnapshot TProjectSnapshot::Of(const TProjectDocument& document) {
    return {std::make_unique<TProject>(document.Project()), TDocumentIdentity::Of(document),
            document.CurrentBranch};
}

// Only the pointer what is kept, so the text must outlive the step, as a literal does.
TProjectStep::TProjectStep(TProjectDocument& document, const TProjectSnapshot& before,
                           int branchAfter, const char* what, const QString& name,
                           bool replacesProject)
    : QUndoCommand(QString::fromLatin1(what).replace(QLatin1String("%s"), name)),
      document_(document),
      what_(what),
      name_(name),
      replaces_(replacesProject),
      identityBefore_(before.Identity),
      identityAfter_(TDocumentIdentity::Of(document)),
      branchBefore_(before.CurrentBranch),
      branchAfter_(branchAfter) {
    const std::uint8_t* old = Bytes(*before.Project);
    const std::uint8_t* now = Bytes(document.Project());
    std::memcpy(headerBefore_.data(), old, ProjectHeaderSize);
    std::memcpy(headerAfter_.data(), now, ProjectHeaderSize);
    // The branch table keeps only the bytes between the first and last that differ.
    std::size_t first = ProjectHeaderSize;
    // If the first differing byte is 1000 and the last 1010, first ends at 1000 and end at 1011,
    // and each side keeps 11 bytes. An unchanged table leaves both spans empty.
    std::size_t end = sizeof(TProject);
    while (first < end && old[first] == now[first]) ++first;
    while (end > first && old[end - 1] == now[end - 1]) --end;
    spanOffset_ = first;
    spanBefore_.assign(old + first, old + end);
    spanAfter_.assign(now + first, now + end);
}

void TProjectStep::Apply(const Header& header, const std::vector<std::uint8_t>& span,
                         const TDocumentIdentity& identity, int branch) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(&document_.Project());
    std::memcpy(bytes, header.data(), header.size());
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (!span.empty()) std::memcpy(bytes + spanOffset_, span.data(), span.size());
    // Undoing a plain edit thus leaves the document's present name alone, even if it was saved
    // under a new one since.
    if (replaces_) identity.ApplyTo(document_);
    document_.CurrentBranch = std::max(branch, 0);
}

void TProjectStep::undo() {
    Apply(headerBefore_, spanBefore_, identityBefore_, branchBefore_);
    // Lets the next redo apply its bytes instead of returning early.
    done_ = false;
}

void TProjectStep::redo() {
    if (done_) return;
    Apply(headerAfter_, spanAfter_, identityAfter_, branchAfter_);
    done_ = true;
}

QString TProjectStep::Caption() const {
    // Tests for null, not empty: a caption without a placeholder is pushed with a null name, while
    // an empty name still goes through the format.
    return name_.isNull() ? Translate(what_) : TranslateFormat(what_, name_);
}

}  // namespace velkor
