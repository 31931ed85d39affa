#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/ordered_map.h"
#include "core/foundation/value.h"
#include "core/shell/form_navigation.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class ChangeNotifiers;

// What the screens share while they are shown: the calculator text carried from one screen to
// the next, a form's refresh request and opened line, pinned windows, tabs and widget pointers, the session log and the change notifiers. Widgets are
// held as QPointer<QObject>: the core never sees widget types, and a destroyed page leaves a null
// pointer instead of a dangling one. Used on the UI thread only.
struct ScreenState {
    ScreenState();
    ~ScreenState();
    ScreenState(const ScreenState &) = delete;
    ScreenState &operator=(const ScreenState &) = delete;

    std::optional<double> inputFieldHeightValue;       // read through inputFieldHeight()
    QString posCalculatorText; // the point-of-sale calculator's display; kept from one opening to the next

    // Whether a form asked for its tabs to be rebuilt.
    FormRefreshStatus isFormRefreshed = FormRefreshStatus::inactive;
    // The line of a form's lines view shown opened; kept while the form is rebuilt.
    std::optional<int> expandedLineIndex;

    // Windows and tabs
    OrderedMap<QString, QPointer<QObject>> openEntityForms; // key: pinned-window count, "_", form name
    // The forms pinned to the window dock, by key, in pin order; changed through PinnedWindows
    // (pinned_windows.h), which also keeps the notifiers' window count equal to their number.
    OrderedMap<QString, GlobalStates::PinnedForm> pinnedForms;
    int pinSequence = 0; // last number a dock key was given; only ever grows
    QList<std::pair<QString, QPointer<QObject>>> mainTabs;  // tab name -> page, in tab order
    Value sessionLog = Value::object(); // key text -> message, insertion order kept
    // The application's start ran (ErrorHandler::runApp): it runs once in a process.
    bool appStarted = false;

    // The change notifiers that screens listen to.
    std::unique_ptr<ChangeNotifiers> notifiers;

    // The screen state of the run, made on first use.
    [[nodiscard]] static ScreenState &instance();
    // Back to the start, as in a new process (tests). The notifier object is kept (its values go
    // back to their start values) so connections made before stay valid.
    static void reset();

    [[nodiscard]] static ChangeNotifiers &changeNotifiers();
    // Height of single-line input fields: 2.6 times the base font size, fixed at first read.
    [[nodiscard]] static double inputFieldHeight();
    // Puts a tab of the application frame, replacing a tab of the same name in place.
    static void setMainTab(const QString &name, QObject *page);
};
