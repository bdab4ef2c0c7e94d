// The commissioning check and the handover report on any project and band:
// every branch gets one verdict and the counts add up, a branch "within" lies
// in the band (up to single precision at its edges), one out of it outside,
// and its shown figures never say otherwise; the project's verdict follows
// the counts; a small project's report is a whole PDF.
//
// Input: the first byte chooses the form of the rest.
//  even: a band of two 16-bit edges (-0.01 % and +0.025 % steps), then one branch
//        per 5 bytes: design flow (16 bits, 0: none, 0xFFFF: empty) and a
//        final flow chosen near the band's edges, empty, out of range or at a
//        ratio the bytes give;
//  odd:  a band of two raw doubles, then the project's bytes as they are.
// A first byte of 2 or 3 draws the report as well (of at most 40 branches):
// a report takes as long as some thousand checks.

#include <QGuiApplication>
#include <QLocale>
#include <QString>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "device/DeviceText.h"
#include "device/ValveDatabase.h"
#include "handover/HandoverReport.h"
#include "project/BranchFields.h"
#include "project/Commissioning.h"
#include "project/Project.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velkor;
using fuzz::Check;

namespace {

// A report is drawn for projects up to this size: a page or two of the table.
constexpr int MaxDrawnBranches = 40;
// Branches are judged one by one: more of them find nothing new, only slower.
constexpr int MaxBuiltBranches = 100;
// Within single precision of an edge counts as on it: four steps of slack.
constexpr double Slack = 0x1p-21;

class TBytes {
  public:
    TBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Left() const { return size_ - at_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t Word() {
        const std::uint8_t low = Byte();  // in this order, whatever the compiler
        return std::uint16_t(low | Byte() << 8);
    }
    double Raw() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= std::uint64_t(Byte()) << (8 * i);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const std::uint8_t* Rest() const { return data_ + at_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A final flow for the design flow: on an edge, a hair either side of it,
// empty, beyond what the instrument holds, or at a ratio of the bytes.
double FinalFlow(double design, const TToleranceBand& band, std::uint8_t kind, std::uint8_t x) {
    const double low = design * (100.0 + band.LowerPercent) / 100.0;
    const double high = design * (100.0 + band.UpperPercent) / 100.0;
    const double hair = design * (x + 1) * 1e-9;
    switch (kind % 10) {
        case 0:
            return low;
        case 1:
            return high;
        case 2:
            return low - hair;
        case 3:
            return high + hair;
        case 4:
            return float(kind % 2 ? low : high);  // as single precision stores it
        case 5:
            return NoValue;
        case 6:
            return kind > 128 ? 2e7 : -x - 1.0;
        case 7:
            return kind > 128 ? std::numeric_limits<double>::quiet_NaN() : HUGE_VAL;
        default:
            return design * x * (kind / 10 + 1) / 100.0;
    }
}

void BuildBranches(TBytes& bytes, const TToleranceBand& band, TProject& project) {
    int count = 0;
    while (bytes.Left() >= 5 && count < MaxBuiltBranches) {
        InitBranch(project, count);
        TBranch& branch = project.Branches[std::size_t(count)];
        const std::uint16_t design = bytes.Word();
        const std::uint8_t kind = bytes.Byte();
        const std::uint8_t x = bytes.Byte();
        branch.Valve_Index = bytes.Byte();
        branch.Request_Flow = design == 0xFFFF ? NoValue : design / 10.0;
        branch.Final_Flow = FinalFlow(branch.Request_Flow, band, kind, x);
        ++count;
    }
    project.Branch_Count = std::int16_t(count);
}

bool Valid(double flow) { return flow == NoValue || (flow >= 0 && flow <= 10'000'000); }

void CheckVerdict(const TBranch& branch, const TBranchCheck& check) {
    const double design = branch.Request_Flow;
    const double final = branch.Final_Flow;
    // The particulars are put together only for a broken property.
    const auto holds = [&](bool condition, const char* property) {
        if (condition) return;
        fuzz::Fail(property, QStringLiteral("design %1, final %2, verdict %3")
                                 .arg(design, 0, 'g', 17)
                                 .arg(final, 0, 'g', 17)
                                 .arg(VerdictKey(check.Verdict)));
    };
    const bool invalid = !Valid(design) || !Valid(final);
    holds((check.Verdict == FlowVerdict::InvalidValue) == invalid,
          "a flow outside what the instrument holds, and only that, is an invalid value");
    if (invalid) return;
    const bool designed = design != NoValue && design > 0;
    holds((check.Verdict == FlowVerdict::NoDesignFlow) == !designed,
          "a branch without a design flow, and only that, is not judged");
    if (!designed) return;
    holds((check.Verdict == FlowVerdict::NotMeasured) == (final == NoValue),
          "a branch without a final flow, and only that, is not measured");
    if (final == NoValue) return;
    holds(check.RatioPercent && check.DeviationPercent, "a judged branch has its figures");
    const double ratio = final / design * 100.0;
    const double low = 100.0 + check.Band.LowerPercent;
    const double high = 100.0 + check.Band.UpperPercent;
    switch (check.Verdict) {
        case FlowVerdict::Within:
            holds(ratio >= low * (1.0 - Slack) && ratio <= high * (1.0 + Slack),
                  "a branch within lies in the band");
            break;
        case FlowVerdict::Under:
            holds(ratio < low, "a branch under lies below the band");
            break;
        case FlowVerdict::Over:
            holds(ratio > high, "a branch over lies above the band");
            break;
        default:
            holds(false, "a measured branch is within, under or over");
    }
}

// A shown deviation reads on the side of the band its verdict says.
void CheckFigures(const TBranchCheck& check) {
    const bool figures = check.RatioPercent.has_value();
    Check(RatioFigure(check).isEmpty() != figures, "a ratio is shown where there is one");
    Check(DeviationFigure(check).isEmpty() != figures, "a deviation is shown where there is one");
    if (!figures) return;
    const QString shown = DeviationFigure(check, QLocale::c());
    const auto holds = [&](bool condition, const char* property) {
        if (condition) return;
        fuzz::Fail(property, shown + QStringLiteral(" of ") +
                                 QString::number(*check.DeviationPercent, 'g', 17) +
                                 QStringLiteral(", band ") +
                                 BandEdgeFigure(check.Band.LowerPercent, QLocale::c()) + u'/' +
                                 BandEdgeFigure(check.Band.UpperPercent, QLocale::c()));
    };
    if (shown.startsWith(u'>')) {
        holds(check.Verdict == FlowVerdict::Over, "a deviation beyond the shown range is over");
        return;
    }
    bool ok = false;
    const double read = shown.toDouble(&ok);
    holds(ok, "a shown deviation reads as a number");
    if (check.Verdict == FlowVerdict::Under)
        holds(read < check.Band.LowerPercent, "a deviation too low is shown below the band");
    if (check.Verdict == FlowVerdict::Over)
        holds(read > check.Band.UpperPercent, "a deviation too high is shown above the band");
    if (check.Verdict == FlowVerdict::Within)
        holds(read >= check.Band.LowerPercent && read <= check.Band.UpperPercent,
              "a deviation within is shown within the band");
}

void CheckSummary(const std::vector<TBranchCheck>& checks, const TCheckSummary& summary) {
    int total = 0;
    for (const int count : summary.Counts) total += count;
    Check(summary.Branches == int(checks.size()) && total == summary.Branches,
          "the verdict counts add up to the branch count");
    const int out = summary.Count(FlowVerdict::Over) + summary.Count(FlowVerdict::Under);
    const int open =
        summary.Count(FlowVerdict::NotMeasured) + summary.Count(FlowVerdict::InvalidValue);
    const ProjectVerdict expected = out > 0 ? ProjectVerdict::NotBalanced
                                    : open == 0 && summary.Count(FlowVerdict::Within) > 0
                                        ? ProjectVerdict::Balanced
                                        : ProjectVerdict::Incomplete;
    Check(summary.Verdict == expected, "the project's verdict agrees with the counts",
          QString::fromLatin1(ProjectVerdictKey(summary.Verdict)));
    for (std::size_t i = 0; i < summary.LargestDeviations.size(); ++i) {
        const TBranchCheck& check = summary.LargestDeviations[i];
        Check(check.DeviationPercent.has_value(), "the largest deviations are measured ones");
        if (i > 0)
            Check(std::abs(*summary.LargestDeviations[i - 1].DeviationPercent) >=
                      std::abs(*check.DeviationPercent),
                  "the largest deviations come largest first");
    }
}

void CheckReport(const TProject& project, const TToleranceBand& band) {
    static TDeviceTextCodec codec;
    static TValveDatabase valves(codec);
    THandoverInput input(project, codec, valves);
    input.Band = band;
    input.Engineer = QStringLiteral("Jana Nováková");
    const QString path = fuzz::ScratchPath(QStringLiteral("handover.pdf"));
    const TResult<> written = WriteHandoverReport(input, path);
    Check(written.Ok(), "the report is written",
          written.Failed() ? TerminalMessage(written.Failure()) : QString());
    const QByteArray pdf = fuzz::ReadWholeFile(path);
    Check(pdf.startsWith("%PDF-") && pdf.trimmed().endsWith("%%EOF"), "the report is a whole PDF",
          QString::number(pdf.size()) + QStringLiteral(" bytes"));
}

}  // namespace

// Fontconfig keeps the fonts it loads for fallback glyphs for the whole run,
// where the leak checker cannot see them: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // The font system keeps what it loads first for the whole run: load it
    // here, before inputs are watched for leaks.
    static TDeviceTextCodec codec;
    static TValveDatabase valves(codec);
    const auto empty = std::make_unique<TProject>();
    (void)WriteHandoverReport(THandoverInput(*empty, codec, valves), fuzz::ScratchPath("warm.pdf"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    TBytes bytes(data, size);
    const std::uint8_t form = bytes.Byte();
    const bool raw = form & 1;
    auto project = std::make_unique<TProject>();
    TToleranceBand band;
    if (raw) {
        band = {bytes.Raw(), bytes.Raw()};
        std::memcpy(static_cast<void*>(project.get()), bytes.Rest(),
                    std::min(bytes.Left(), sizeof(TProject)));
    } else {
        band = {-(bytes.Word() % 10000) / 100.0, (bytes.Word() % 40001) / 40.0};
        BuildBranches(bytes, band, *project);
    }
    // An invalid band is refused where it is entered; it is never applied.
    if (!IsValidBand(band)) return 0;

    const std::vector<TBranchCheck> checks = CheckProject(*project, band);
    const int count = BranchCount(*project);
    Check(int(checks.size()) == count, "one verdict a branch");
    for (int i = 0; i < count; ++i) {
        Check(checks[std::size_t(i)].Branch == i, "the verdicts follow the branches");
        CheckVerdict(project->Branches[std::size_t(i)], checks[std::size_t(i)]);
        CheckFigures(checks[std::size_t(i)]);
    }
    CheckSummary(checks, Summarize(checks));
    if (form >> 1 == 1 && count <= MaxDrawnBranches) CheckReport(*project, band);
    return 0;
}
