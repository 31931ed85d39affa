/*
 * Stacks the tabs' pages and turns them by key. Both keys go through setCurrentIndex(), which
 * ignores an index outside the stack, so turning stops at the first and last page.
 */
#include "ui/navigation/application_tab.h"

#include "core/shell/shell_services.h"

#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

ApplicationTab::ApplicationTab(const Tabs &tabs, QWidget *parent) : QWidget(parent), m_pages(new QStackedWidget)
{
    setObjectName(PageNames::applicationTab);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    for (const auto &[name, page] : tabs) {
        // An entry whose object is gone or is no widget is left out together with its name, which
        // keeps names and pages in the same order: with the second of three tabs missing, the
        // third becomes page 1.
        if (auto *w = qobject_cast<QWidget *>(page.data())) {
            m_pages->addWidget(w);
            m_names << name;
        }
    }
}

int ApplicationTab::count() const
{
    return m_pages->count();
}

int ApplicationTab::currentIndex() const
{
    return m_pages->currentIndex();
}

void ApplicationTab::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_pages->count())
        return; // no page beyond the first or the last, as with a swipe
    m_pages->setCurrentIndex(index);
}

QWidget *ApplicationTab::currentPage() const
{
    return m_pages->currentWidget();
}

void ApplicationTab::keyPressEvent(QKeyEvent *event)
{
    // Keys a page leaves unused reach here: Ctrl+Page Down / Ctrl+Page Up turn the page.
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_PageDown) {
        // Without pages the current index is -1, and the 0 asked for here is refused as well.
        setCurrentIndex(currentIndex() + 1);
        return;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_PageUp) {
        setCurrentIndex(currentIndex() - 1);
        return;
    }
    QWidget::keyPressEvent(event);
}
