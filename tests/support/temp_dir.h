#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

// A fresh folder per test, removed with the object. Tests put databases, settings and exports in
// it instead of the user's folders, so parallel tests never meet.
class TempDir {
public:
    TempDir()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot create a temporary folder");
    }
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString filePath(const QString &name) const { return m_dir.filePath(name); }
    [[nodiscard]] QDir dir() const { return QDir(m_dir.path()); }
    // Creates (if needed) and answers a sub-folder.
    [[nodiscard]] QString subdir(const QString &name) const
    {
        QDir(m_dir.path()).mkpath(name);
        return m_dir.filePath(name);
    }

private:
    QTemporaryDir m_dir;
};
