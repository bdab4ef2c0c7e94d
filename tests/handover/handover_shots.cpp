// Not a test: writes the handover report of a demo-like site to a PDF for
// people to look at (pdftoppm -r 60 -png). Arguments: the PDF path, then
// optionally a language index of the shipped catalogs (1 Czech, 2 German...),
// a flow unit index (5 l/h) and the number of branches (36).

#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "lang/Lang.h"
#include "tests/handover/HandoverFixture.h"
#include "tests/support/TempDir.h"

using namespace velkor;

int main(int argc, char** argv) {
    test::EnsureGuiApplication();
    if (argc < 2) {
        std::fprintf(stderr, "usage: handover_shots OUT.pdf [LANGUAGE]\n");
        return 2;
    }
    test::TempDir dir;
    const auto languages = test::ShippedLanguages(QString::fromStdString(dir.Path().string()) + "/",
                                                  argc > 2 ? std::atoi(argv[2]) : 0);
    const TCatalogScope scope(*languages);

    TDeviceTextCodec codec;
    TValveDatabase valves(codec);
    test::FillValves(valves);
    const auto project = test::SiteProject(codec, argc > 4 ? std::atoi(argv[4]) : 36);
    if (BranchCount(*project) > 1000) {  // a design flow of 0.05 typed for 50
        SetBranchValue(project->Branches[999], RequestFlowField, 0.05);
        SetBranchValue(project->Branches[999], FinalFlowField, 150);
    }
    THandoverInput input{*project, codec, valves};
    input.Units.FlowUnit = argc > 3 ? std::atoi(argv[3]) : 5;  // l/h
    input.Units.PressureUnit = 2;                              // kPa
    input.Engineer = "Jana Horáková";
    input.Company = "Hydronika Brno s.r.o.";
    input.Client = "Městská správa budov";
    input.Site = "Office Quay 4, Brno";
    input.ReportTime = QDateTime(QDate(2026, 12, 15), QTime(14, 5));
    THandoverRecord riser = test::SiteRecord("Riser 2 fl 1", 2100, 1, 12500, 350);
    riser.Samples[40].Flow = "n/a";  // a sample without a value
    input.Records.push_back(riser);
    input.Records.push_back(test::SiteRecord("Boiler room", 2100, 10, 31000, 2650));
    const TResult<> written = WriteHandoverReport(input, QString::fromLocal8Bit(argv[1]));
    if (!written.Ok()) {
        if (written.Failed())
            std::fprintf(stderr, "%s\n", qPrintable(TerminalMessage(written.Failure())));
        return 1;
    }
    return 0;
}
