#pragma once

#include "core/foundation/enums.h"

#include <QColor>
#include <QFont>
#include <QSizeF>

#include <optional>

// One ready-made text style: sizes derive from the base font size, colours from the scheme. A
// style without a colour inherits the ambient text colour.
struct TextStyle {
    std::optional<QColor> color;
    double size = 14;
    int weight = 400; // numeric font weight: 400 normal, 600 semi-bold, 800 extra-bold
    bool italic = false;
    bool ellipsis = false;

    [[nodiscard]] QFont font(const QFont &base = QFont()) const;
    // A style sheet fragment ("color: ...; font-size: ...px; ...") for labels.
    [[nodiscard]] QString styleSheet() const;
    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

// The process-wide screen metrics from which every screen takes its sizes, recomputed from the
// window size at the root and at the start of every main screen's build; the last computation
// wins. Lengths are logical pixels. UI thread only.
namespace DeviceDetails {

struct Metrics {
    double deviceWidth = 0;
    double deviceHeight = 0;
    double deviceUnitHeight = 0;
    ScreenSize size = ScreenSize::mobile;
    double fontUnitBase = 0; // 0.001 x the larger side
    double defaultFontSize = 14;
    double fontUnitSize = 1.4; // a tenth of the base size before its lower bound of 14
    double fieldHeight = 56;
    double fieldWidth = 450; // +infinity when no whole column fits: a field then fills its row
    int noOfColsInForm = 1; // below 2 every reader uses the narrow layout
    double maxWidthForField = 450;
};

[[nodiscard]] const Metrics &metrics();

// Recomputes every metric and style (but smallTextWhite) for a window of that size. A TABLE
// display lays fields over the whole width; any other (or none) keeps 400 for the result list.
void setAll(QSizeF window, std::optional<SearchResultDisplayType> searchResultDisplayType = std::nullopt);
// Stores the width and its size class (strictly above 1800, 900, 600) and answers the class.
ScreenSize getDeviceWidth(double width);
// Stores the height and answers 0.001 x height.
double getDeviceHeight(double height);
[[nodiscard]] ScreenSize screenSizeOf(double width);

[[nodiscard]] double defaultFontSize();
[[nodiscard]] double fontUnitSize();

// Text styles. Before the first computation each has a first value from the base size then in
// force (the header variants heavier, the coloured ones white or blue-grey); headerText has none
// and answers a plain header style.
[[nodiscard]] const TextStyle &smallText();
[[nodiscard]] const TextStyle &smallTextItalic();
[[nodiscard]] const TextStyle &smallTextWhite(); // fixed at first use, never recomputed
[[nodiscard]] const TextStyle &fieldText();
[[nodiscard]] const TextStyle &fieldTextWhite();
[[nodiscard]] const TextStyle &normalText();
[[nodiscard]] const TextStyle &normalTextWhite();
[[nodiscard]] const TextStyle &headerText();
[[nodiscard]] const TextStyle &headerTextWhite();
[[nodiscard]] const TextStyle &headerTextBlack();
[[nodiscard]] const TextStyle &headerTextWithBgColor();
[[nodiscard]] const TextStyle &headerTextWithHeaderTextColor();
[[nodiscard]] const TextStyle &headerTextWithIconColor();

// The font unit of the file-upload control's own screen metrics, which that control computes at
// every build (0.001 x the larger side of its screen, at least 1): absent until an upload control
// has been shown. The line-form dialog sizes its lines view by it.
void setUploadFontUnit(double unit);
[[nodiscard]] std::optional<double> uploadFontUnit();

// Forgets every computation and first value, the upload font unit too (tests).
void reset();

} // namespace DeviceDetails
