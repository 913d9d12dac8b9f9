#include "shell/worldclockdlg.h"

#include "resources/ids.h"

TWorldClockDialog::TWorldClockDialog(TWindowsObject* parent, TResourceId name,
                                     const almanac::Clock& clock)
    : TDialog(parent, name), clock_(clock) {}

// The template gives the caption and the dialog has no data to transfer, so the framework's
// set-up has nothing to add.
void TWorldClockDialog::SetupWindow() {
    FillClocks();
}

void TWorldClockDialog::FillClocks() {
    const almanac::WorldClockTexts texts = almanac::FillClocks(clock_);
    SetWindowText(GetDlgItem(HWindow, ID_CLOCKLIST), texts.list.c_str());
    SetWindowText(GetDlgItem(HWindow, ID_LOCALTIME), texts.localTime.c_str());
}

std::string TWorldClockDialog::FormatCityTime(const almanac::City& city) {
    return almanac::FormatCityTime(clock_, city);
}
