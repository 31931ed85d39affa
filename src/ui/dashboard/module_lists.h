#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/button_details.h"

#include <QGridLayout>
#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <memory>
#include <optional>

class AppInstance;

// The modules of one module group as square buttons (the configuration group: its configuration
// buttons instead). A module button opens that module's screen.
class ModuleNavigationList : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<ButtonDetails> buttons;
        std::optional<EntityType> entityType;
        std::shared_ptr<AppInstance> appInstance;
        std::optional<ModuleGroupType> moduleGroupType;
    };
    explicit ModuleNavigationList(Options options, QWidget *parent = nullptr);

    [[nodiscard]] EntityType effectiveKind() const { return m_kind; }
    [[nodiscard]] int elementCount() const { return m_elements; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

private:
    EntityType m_kind;
    int m_elements = 0;
};

// A grid of constant buttons laid out by the spring board: columns of square cells sized by the
// width (0.49 of the screen), scrolling when they do not fit.
class DashboardActionList : public QScrollArea {
    Q_OBJECT
public:
    DashboardActionList(const QList<ButtonDetails> &buttons, std::optional<EntityType> moduleKind,
                        std::shared_ptr<AppInstance> instance = nullptr, QWidget *parent = nullptr);
    [[nodiscard]] int columns() const { return m_columns; }

private:
    int m_columns = 1;
};

// One tab page of the module-group dashboard: the group's modules and, on screens wider than 600,
// its message tiles under them and its charts beside them.
class DashboardNavigationList : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<ButtonDetails> buttons;
        std::optional<EntityType> entityType;
        std::shared_ptr<AppInstance> appInstance;
        std::optional<ModuleGroupType> moduleGroupType;
        bool hideChart = false;
    };
    explicit DashboardNavigationList(Options options, double screenWidth, QWidget *parent = nullptr);
};


