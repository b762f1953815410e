#pragma once

#include <QColor>
#include <QString>

// The program's palette and the style-sheet texts the pages share, built once
// when the program is loaded and never changed. Read them from code that runs
// after main has started, not from another file's load-time initialisation.
namespace Theme {

extern QColor const dark;
extern QColor const mist;
extern QColor const green;
extern QColor const blue;
extern QColor const orange;
extern QColor const red;
extern QColor const lightGrey;
extern QColor const paleBlue;
extern QColor const midGrey;
extern QColor const grey;
extern QColor const paleGreen;
extern QColor const brightGreen;
extern QColor const vividGreen;
extern QColor const white;
extern QColor const black;

// Colour names written into style sheets and painted frames.
extern QString const frameWhite;  // "#FFF"
extern QString const paleYellow;  // "#FFA"

// Text colours.
extern QString const darkTextStyle;
extern QString const redTextStyle;
extern QString const averageLabelStyle;  // orange
extern QString const greatLabelStyle;    // bright green
extern QString const greyTextStyle;
extern QString const greenTextStyle;
extern QString const blackTextStyle;
extern QString const whiteTextStyle;
extern QString const lightTextStyle;
extern QString const blueTextStyle;
extern QString const brightGreenLabelStyle;  // vivid green

// Plain, translucent and framed zones.
extern QString const pageBackgroundStyle;
extern QString const framedPageBackgroundStyle;
extern QString const whiteBackgroundStyle;
extern QString const greenBackgroundStyle;
extern QString const darkBackgroundStyle;
extern QString const lightGreyBackgroundStyle;
extern QString const whiteVeilStyle;
extern QString const toastBandStyle;
extern QString const transparentStyle;
extern QString const blueFrameStyle;
extern QString const blueBorderStyle;
extern QString const greenCardStyle;
extern QString const blueCardStyle;
extern QString const greyCardStyle;

// Filled labels: menu cells, tabs, badges.
extern QString const orangeBlockStyle;
extern QString const greenBlockStyle;
extern QString const greyBlockStyle;
extern QString const darkBlockStyle;
extern QString const blueBlockStyle;
extern QString const formGreenTextStyle;
extern QString const formBlueTextStyle;
extern QString const formTextStyle;
extern QString const selectedCellStyle;
extern QString const stopOverButtonStyle;
extern QString const stopButtonStyle;

// Flat buttons that change background on hover.
extern QString const lightButtonStyle;
extern QString const darkButtonStyle;
extern QString const blueButtonStyle;
extern QString const redButtonStyle;
extern QString const greyButtonStyle;
extern QString const greenButtonStyle;

// Other buttons.
extern QString const transparentLinkButtonStyle;
extern QString const translucentButtonStyle;
extern QString const tabSelectedStyle;
extern QString const tabHoverStyle;
extern QString const tabStyle;
extern QString const circleButtonStyle;
extern QString const poolCellHoverStyle;
extern QString const poolCellStyle;
extern QString const boxedButtonStyle;
extern QString const linkButtonStyle;

// Text fields, frames, combo boxes, radio groups and lists.
extern QString const inputAlertStyle;
extern QString const inputStyle;
extern QString const greenInputStyle;
extern QString const detailFrameStyle;
extern QString const comboBoxStyle;
extern QString const comboBoxThinStyle;
// Holds "_%1_", which the page replaces by the spacing in pixels.
extern QString const radioGroupStyle;
extern QString const transparentListStyle;

}  // namespace Theme
