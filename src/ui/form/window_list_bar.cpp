/*
 * Shows the keys of the open entity forms as one line of text under the form message box. The text
 * is read from ScreenState when the bar is made and again after each change signal.
 */
#include "ui/form/window_list_bar.h"

#include "core/foundation/capital_words.h"
#include "core/shell/change_notifiers.h"
#include "core/shell/screen_state.h"
#include "ui/form/form_message.h"
#include "ui/kit/kit_style.h"

#include <QLabel>

namespace {

QString pinnedText()
{
    const auto &forms = ScreenState::instance().openEntityForms;
    if (forms.size() == 0)
        return QStringLiteral("No pinned windows");
    QStringList names;
    for (const QString &key : forms.keys())
        names << foundation::getCapitalWords(key).trimmed();
    return names.join(QStringLiteral("   |   "));
}

} // namespace

QWidget *makeWindowListBar(QWidget *parent)
{
    // The label starts without a parent and is handed to the FormMessage below.
    auto *dock = new QLabel(pinnedText());
    dock->setObjectName(QStringLiteral("pinnedWindows"));
    dock->setAttribute(Qt::WA_StyledBackground);
    dock->setMinimumHeight(40);
    dock->setContentsMargins(16, 0, 16, 0);
    dock->setStyleSheet(QStringLiteral("#pinnedWindows { background: %1; color: %2; }")
                            .arg(KitStyle::rgba(KitStyle::headerBg()), KitStyle::rgba(KitStyle::headerText())));
    // The label is also the connection's context, so the connection ends with it. The count in the
    // signal is ignored because the text is rebuilt from the full list.
    QObject::connect(&ScreenState::changeNotifiers(), &ChangeNotifiers::noOfWindowsChanged, dock,
                     [dock](int) { dock->setText(pinnedText()); });
    auto *bar = new FormMessage(dock, parent);
    bar->setObjectName(QStringLiteral("windowListBar"));
    return bar;
}
