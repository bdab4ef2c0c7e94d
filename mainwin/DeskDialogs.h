#pragma once
// The dialogs of the main window that are windows of their own, as the
// answers the window asks for. Velkordesk shows the real dialogs; a test
// gives its own answers through the window's context, as it answers the
// prompt's questions.

#include <functional>
#include <vector>

namespace velkor {

class TRecordStore;
struct TCommissioningSettings;
struct TPageMargins;
struct TReportRecordChoice;

struct TDeskDialogs {
    // True when the user confirmed a language (then current).
    std::function<bool()> ChooseLanguage;
    // True when the user confirmed; the indices hold the choice.
    std::function<bool(int& flow, int& pressure)> ChooseUnits;
    // True when the user chose one of the records read (then current).
    std::function<bool(TRecordStore& store)> PickRecord;
    // True when the user confirmed the page set-up.
    std::function<bool(TPageMargins& margins)> ChooseMargins;
    // True when the user confirmed the band and names.
    std::function<bool(TCommissioningSettings& settings)> ChooseCommissioning;
    // True when the user confirmed; Checked marks the records to include.
    std::function<bool(std::vector<TReportRecordChoice>& choices)> PickReportRecords;
};

}  // namespace velkor
