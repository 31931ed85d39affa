#pragma once

#include "core/dashboard/message_tiles.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppInstance;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

// One message tile: its name, a refresh button and a menu ("Hide", "Edit", "View Data") over its
// label and text. The text is computed each time the tile is built or refreshed.
class GenericMessage : public QFrame {
    Q_OBJECT
public:
    // hide: answers the failure text, or absent when the tile was taken off.
    using HideAction = std::function<std::optional<QString>(MessageBox &box)>;
    GenericMessage(MessageBox box, HideAction hide, std::shared_ptr<AppInstance> instance, QWidget *parent = nullptr);

    [[nodiscard]] QString shownText() const;
    [[nodiscard]] const MessageBox &messageBox() const { return m_box; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    void refresh();
    // The menu's entries.
    void hideMessage();
    void edit();
    void viewData();

Q_SIGNALS:
    void hidden(qint64 id);
    void textShown();

private:
    static QCoro::Task<> load(QPointer<GenericMessage> self, MessageBox box, std::shared_ptr<AppInstance> instance,
                              int generation);
    void showResult(MessageTileText result);

    MessageBox m_box;
    HideAction m_hide;
    std::shared_ptr<AppInstance> m_instance;
    MessageTileText m_result;
    QLabel *m_text = nullptr;
    QLabel *m_label = nullptr;
    QWidget *m_progress = nullptr;
    bool m_loading = false;
    int m_generation = 0;
};

// The message tiles of one module-group tab, side by side; "Hide" takes a tile off the dashboard.
class MessageForModule : public QWidget {
    Q_OBJECT
public:
    MessageForModule(std::shared_ptr<AppInstance> instance, std::optional<ModuleGroupType> groupType, double width,
                     QWidget *parent = nullptr);
};
