#pragma once

#include "core/admin/app_config_service.h"

#include <QWidget>

#include <memory>

class AppBar;
class SwappedBody;

// The Settings screen: the stored settings as a form in five headed cards, saved by the save icon
// of its title bar. The save map lives as long as the page, so every save writes the earlier
// changes of this page again.
class AppConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit AppConfigPage(std::shared_ptr<AppConfigService> service = nullptr, QWidget *parent = nullptr);

    [[nodiscard]] AppConfigCubit *cubit() const { return m_cubit; }
    [[nodiscard]] const AppConfigSaveMap &saveMap() const { return m_saveMap; }

    // The save icon's work: writes the changed values and tells the user how it went.
    void save();

    // Registers the page under its page name.
    static void install();

private:
    void showState(const AppConfigState &state);
    [[nodiscard]] QWidget *formBody(const AppConfigState &state);

    AppConfigCubit *m_cubit;
    AppConfigSaveMap m_saveMap;
    std::shared_ptr<FormHeader> m_formHeader;
    SwappedBody *m_body;
};
