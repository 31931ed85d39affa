#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// The newest widget of that name shown under root: a redrawn tab keeps its old body until the
// event loop deletes it, so the last one made and visible is the one on screen.
template <class T = QWidget>
T *newestShown(QWidget *root, const QString &name)
{
    const QList<T *> all = root->findChildren<T *>(name);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->isVisibleTo(root))
            return *it;
    return all.isEmpty() ? nullptr : all.back();
}
