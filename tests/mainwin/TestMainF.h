/*
 * Opens the main window's inner controls and state to tests without changing how the window
 * behaves. The class adds no data and overrides nothing: it inherits the constructors, so it is
 * built from the same TMainContext as the real window, and its using declarations make inherited
 * members public. A test can then set a field, call the window's own handler and read the result
 * from the controls or the pending flags.
 */
#pragma once
// The main window with its controls in reach of tests: the window keeps them
// to itself, a test drives and reads them as a user would.

#include "mainwin/MainF.h"

namespace velkor::test {

// The using declarations compile only for members that TMainF leaves accessible to derived
// classes, so those must be protected there, not private. Renaming or removing one in TMainF
// breaks the build here, and a protected member that a test newly needs must be added to the list.
// The wider access holds only through this type: code that has the window as a plain TMainF still
// cannot reach them.
class TTestMainF : public TMainF {
  public:
    using TMainF::TMainF;

    using TMainF::CancelButton;
    using TMainF::diaBand;
    using TMainF::diaBranchConfirm;
    using TMainF::diaBranchManCapt;
    using TMainF::diaBranchManufacturer;
    using TMainF::diaBranchName;
    using TMainF::diaBranchNameCapt;
    using TMainF::diaBranchProperties;
    using TMainF::diaBranchRatio;
    using TMainF::diaBranchType;
    using TMainF::diaBranchTypeCapt;
    using TMainF::diaBranchVerdict;
    using TMainF::diaBranchVerdictIcon;
    using TMainF::diaBrCancel;
    using TMainF::diaBrOk;
    using TMainF::diaCancel;
    using TMainF::diaCountCapts;
    using TMainF::diaCounts;
    using TMainF::diaDate;
    using TMainF::diaDeviations;
    using TMainF::diaOk;
    using TMainF::diaPanelBo;
    using TMainF::diaPrjConfirm;
    using TMainF::diaPrjDateCapt;
    using TMainF::diaPrjNameCapt;
    using TMainF::diaProjectName;
    using TMainF::diaProjectProperties;
    using TMainF::diaSaveChangesBranch;
    using TMainF::diaSaveChangesPrj;
    using TMainF::diaVerdict;
    using TMainF::diaVersion;
    using TMainF::FinalFlow;
    using TMainF::FinalPresetting;
    using TMainF::FinalPressure;
    using TMainF::HandoverFault;
    using TMainF::InitialFlow;
    using TMainF::InitialPresetting;
    using TMainF::InitialPressure;
    using TMainF::OperationProgress;
    using TMainF::PageEdit;
    using TMainF::PrjTree;
    using TMainF::PrjTreePopup;
    using TMainF::RequestedFlow;
    using TMainF::StatusBar1;
    using TMainF::TabBranch;
    using TMainF::TabPrj;
    using TMainF::TimerStart;
    using TMainF::UsbTestButton;

    using TMainF::InstrumentLabel;
    using TMainF::mAbout;
    using TMainF::mAddBranch;
    using TMainF::mAddBranch2;
    using TMainF::mCommissioning;
    using TMainF::mDeleteBranch;
    using TMainF::mDeleteBranch2;
    using TMainF::mEdit;
    using TMainF::mExit;
    using TMainF::mExportXLS2;
    using TMainF::mFile;
    using TMainF::mHandover;
    using TMainF::mHelp;
    using TMainF::mImportXLS;
    using TMainF::mLanguage;
    using TMainF::mMoveBranchDown;
    using TMainF::mMoveBranchDown2;
    using TMainF::mMoveBranchUp;
    using TMainF::mMoveBranchUp2;
    using TMainF::mNewPrj;
    using TMainF::mOpenPrj;
    using TMainF::mOpenPrjFromDevice;
    using TMainF::mOpenRec;
    using TMainF::mOpenRecordFromDevice;
    using TMainF::mOptions;
    using TMainF::mPCProjects;
    using TMainF::mPrint;
    using TMainF::mPrint2;
    using TMainF::mProjects;
    using TMainF::mRecentProjects;
    using TMainF::mRecentRecords;
    using TMainF::mRecords;
    using TMainF::mRedo;
    using TMainF::mSave;
    using TMainF::mSaveAsPrj;
    using TMainF::mSaveProjectToDevice;
    using TMainF::mSetupPage;
    using TMainF::mSetupPrinter;
    using TMainF::mUndo;
    using TMainF::mUnits;
    using TMainF::mUserGuide;

    using TMainF::BranchConfirmPending;
    using TMainF::FillingPages;
    using TMainF::NewBranchPending;
    using TMainF::ProjectConfirmPending;
};

}  // namespace velkor::test
