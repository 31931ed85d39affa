#pragma once

#include "core/dashboard/module_menus.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class AppInstance;
class QLabel;
class QScrollArea;
class ResponsiveArea;
struct PageRequest;

// The screen of one module: its menus grouped by navigation group ("Navigator"), its favourites,
// charts, reports and saved queries. On wide screens a group caption fills the side panel with
// that group's menus.
class ModuleDashboard : public QWidget {
    Q_OBJECT
public:
    ModuleDashboard(QString moduleCode, std::optional<EntityType> moduleKind, std::shared_ptr<AppInstance> instance,
                    QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] const MainDashBoardService &service() const { return m_service; }
    // A group caption's tap (wide screens): the title names the group, the panel shows its menus.
    void onTitleExpansion(const QString &groupCode);

    // The menu elements of a list of menu paths, in the given form.
    [[nodiscard]] static QList<QWidget *> menuElements(const QList<std::shared_ptr<MenuPath>> &paths,
                                                      MenuElementType form,
                                                      const std::shared_ptr<AppInstance> &instance);
    [[nodiscard]] static QWidget *makePage(const PageRequest &request);

private:
    QWidget *navigatorPage(double width);
    QWidget *groupEntry(const QString &groupCode, double width, int colorNumber);

    QString m_moduleCode;
    std::optional<EntityType> m_kind;
    std::shared_ptr<AppInstance> m_instance;
    MainDashBoardService m_service;
    AppBar *m_bar = nullptr;
    QPointer<QWidget> m_panel;
};
