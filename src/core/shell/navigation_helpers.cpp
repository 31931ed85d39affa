/*
 * Turns named calls into page, sheet and snack bar requests and hands them to whichever navigator
 * or notices object ShellServices holds at that moment. The public functions only fill in a
 * request; four file-local functions look up the service, forward the request, and log instead
 * when the slot is empty. Nothing is cached between calls, so a service installed or removed later
 * takes effect on the next call. Callers get no result back, so a missing service shows only in
 * the log.
 */
#include "core/shell/navigation_helpers.h"

#include "core/session/color_schemes.h"
#include "core/session/settings_state.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShellNav, "pontum.shell.navigation")

namespace GlobalStates {
namespace {

void push(QObject *context, PageRequest request)
{
    if (auto *nav = ShellServices::navigation())
        nav->push(context, request);
    else
        qCWarning(lcShellNav) << "no navigator installed; cannot open" << request.page;
}

void replaceAll(QObject *context, PageRequest request)
{
    if (auto *nav = ShellServices::navigation())
        nav->replaceAll(context, request);
    else
        qCWarning(lcShellNav) << "no navigator installed; cannot open" << request.page;
}

// Without a notices object the text itself goes to the log at info level, so the message can still
// be read there; the colour and the flags are dropped.
void sheet(QObject *context, SheetRequest request)
{
    if (auto *notices = ShellServices::notices())
        notices->showSheet(context, request);
    else
        qCInfo(lcShellNav) << "notice:" << request.text;
}

void snack(QObject *context, const QString &text, const QColor &color, std::optional<int> durationMs)
{
    if (auto *notices = ShellServices::notices())
        notices->showSnackBar(context, text, color, durationMs);
    else
        qCInfo(lcShellNav) << "notice:" << text;
}

} // namespace

void navigateToHomePage(QObject *context)
{
    push(context, {.page = PageNames::homePage});
}

void navigateToAppSettings(QObject *context)
{
    push(context, {.page = PageNames::appConfig});
}

void navigateToPosScreen(QObject *context)
{
    push(context, {.page = PageNames::posScreen});
}

void navigateToSessionLog(QObject *context)
{
    push(context, {.page = PageNames::sessionLog});
}

// An installation setting: PONTUM_USER_GUIDE_URL names the documentation site of this install.
QString userGuideStartPage()
{
    // Trimming comes before the empty test, so a variable that is unset, empty or only spaces
    // falls back to the built-in address.
    const QString configured = qEnvironmentVariable("PONTUM_USER_GUIDE_URL").trimmed();
    return configured.isEmpty() ? QStringLiteral("https://www.zandoro.com/docs/pontum/user-guide") : configured;
}

void navigateToUserGuide(QObject *context, const std::optional<QString> &path)
{
    // Only an absent path is replaced by the start page; a path that holds an empty string is
    // passed on empty.
    push(context,
         {.page = PageNames::openInBrowser, .title = QStringLiteral("User Guide"), .path = path.value_or(userGuideStartPage())});
}

void navigateToDefaultOracleDashboard(QObject *context)
{
    // Unlike the push of the other helpers, this clears the root navigator, so no earlier page is
    // left to go back to.
    replaceAll(context, {.page = PageNames::defaultDashboardOracle});
}

void showBottomSheet(QObject *context, const QString &text, std::optional<QColor> color, bool hideCloseButton,
                     bool showLoading)
{
    QColor shown = color.value_or(SettingsState::schemeColor(ColorSchemes::headerBg));
    // Only the fallback colour is made translucent; a colour given by the caller keeps its own
    // alpha.
    if (!color)
        shown.setAlphaF(0.8f);
    sheet(context, {.text = text, .color = shown, .hideCloseButton = hideCloseButton, .showLoading = showLoading});
}

void showCustomModalBottomSheet(QObject *context, const QString &text, QColor color, bool showLoading)
{
    sheet(context, {.text = text, .color = color, .hideCloseButton = false, .showLoading = showLoading, .modal = true});
}

void customSnackBar(QObject *context, const QString &text, const QColor &color)
{
    snack(context, text, color, 3000);
}

void showSnackBarWithoutTimeConstraint(QObject *context, const QString &text)
{
    // The value is read as alpha, red, green, blue: FF is fully opaque, then 60, 7D and 8B.
    snack(context, text, QColor::fromRgba(0xFF607D8B), std::nullopt);
}

} // namespace GlobalStates
