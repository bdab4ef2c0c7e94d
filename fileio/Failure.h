#pragma once
// Why an operation failed, whatever it was: a file, a project or record file,
// a workbook, the instrument, an upgrade. Every operation reports its failure
// as a TFailure; the windows show FailureMessage (lang/FailureMessage.h), the
// terminal prints TerminalMessage. Each domain has its own code enumeration
// and a maker that fills in the texts (FileFailure in fileio/FileError.h,
// RecordFileFailure, WorkbookFailure, ...).

#include <QString>
#include <concepts>
#include <type_traits>

namespace velkor {

enum class FailureDomain {
    None,
    File,         // reading or writing a file: FileErrorCode
    ProjectFile,  // a project file that was read but cannot be used: ProjectDamage
    RecordFile,   // a record file that was read but cannot be used: RecordDamage
    Workbook,     // a calculator workbook: WorkbookErrorCode
    Device,       // a device session: DeviceFailureCode
    Upgrade,      // the upgrade procedure: upgrade::UpgradeFailureCode
};

// A domain's code enumeration E declares `FailureDomain DomainOf(E)` beside
// it, so that a code carries its domain and the codes of two domains never
// compare equal.
template <typename E>
concept FailureCodeEnum = std::is_enum_v<E> && requires(E code) {
    { DomainOf(code) } -> std::same_as<FailureDomain>;
};

class TFailureCode {
  public:
    constexpr TFailureCode() = default;
    template <FailureCodeEnum E>
    constexpr TFailureCode(E code)  // NOLINT(google-explicit-constructor): codes compare directly
        : domain_(DomainOf(code)), value_(static_cast<int>(code)) {}

    constexpr FailureDomain Domain() const { return domain_; }
    constexpr int Value() const { return value_; }
    friend constexpr bool operator==(const TFailureCode&, const TFailureCode&) = default;

  private:
    FailureDomain domain_ = FailureDomain::None;
    int value_ = 0;
};

struct TFailure {
    TFailureCode Code;  // the domain and its code; none for success
    // The file, or where the instrument was reached; fills Text's "%s".
    QString Path;
    // Fills Reason's "%s": an element, a cell, ...
    QString Argument;
    // The system's or the link's own words, in English: never translated,
    // printed by the terminal when there is no Reason, kept apart by the
    // windows (a tooltip, a second paragraph).
    QString Detail;
    // What failed: an English catalog text, "%s" where the path goes.
    const char* Text = "";
    // The program's own reason, when it knows one: an English catalog text,
    // "%s" where the argument goes.
    const char* Reason = nullptr;

    FailureDomain Domain() const { return Code.Domain(); }
    bool Failed() const { return Domain() != FailureDomain::None; }
};

// One English line for the terminal: the text with the path, then in
// brackets the reason with its argument, or else the detail.
QString TerminalMessage(const TFailure& failure);

}  // namespace velkor
