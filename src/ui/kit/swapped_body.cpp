/*
 * Adds the new view and makes it current before the old one is removed and scheduled for deletion.
 */
#include "ui/kit/swapped_body.h"

#include <QStackedLayout>

SwappedBody::SwappedBody(QWidget *parent) : QWidget(parent), m_stack(new QStackedLayout(this))
{
}

void SwappedBody::showView(QWidget *next)
{
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    if (m_current) {
        m_stack->removeWidget(m_current);
        m_current->deleteLater();
    }
    m_current = next;
}
