#include "spreadsheet/WorkbookSettings.h"

namespace velkor {

TWorkbookSettings ReadWorkbookSettings(const TIniTexts& ini) {
    TWorkbookSettings xls;
    xls.FirstLine = ini.Int("XLS", "first_line", xls.FirstLine);
    xls.ImportName1 = ini.Int("XLS", "col_name1", xls.ImportName1);
    xls.ImportName2 = ini.Int("XLS", "col_name2", xls.ImportName2);
    xls.ImportName3 = ini.Int("XLS", "col_name3", xls.ImportName3);
    xls.ImportValve = ini.Int("XLS", "col_valve", xls.ImportValve);
    xls.ImportRequestedFlow = ini.Int("XLS", "col_req_flow", xls.ImportRequestedFlow);
    xls.ImportDimension = ini.Int("XLS", "col_dimension", xls.ImportDimension);
    // The export shares the import's keys; only their defaults differ.
    xls.ExportValve = ini.Int("XLS", "col_valve", xls.ExportValve);
    xls.ExportFinalFlow = ini.Int("XLS", "col_req_flow", xls.ExportFinalFlow);
    xls.ExportFinalPresetting = ini.Int("XLS", "col_init_preset", xls.ExportFinalPresetting);
    // Read as written: a password may hold commas, ";" or backslashes.
    xls.SheetPassword = ini.Text("XLS", "sheet_password", xls.SheetPassword);
    return xls;
}

}  // namespace velkor
