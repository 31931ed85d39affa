#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

// One entry of the side drawer: its caption, Material icon and entry id.
struct DrawerEntry {
    QString caption;
    QString icon;
    QString uriPath;
    friend bool operator==(const DrawerEntry &, const DrawerEntry &) = default;
};

namespace DrawerEntries {

// The sixteen entries, top to bottom.
[[nodiscard]] const QList<DrawerEntry> &all();
// Opens what the entry of that id leads to, on the navigator that holds context.
QCoro::Task<> open(QObject *context, QString uriPath);
// The text of the About box: what the product is, its version and its web address.
[[nodiscard]] QString aboutText();
// The drawer is 600 wide on screens wider than 600, else 80 % of the screen width.
[[nodiscard]] int drawerWidth(double screenWidth);

} // namespace DrawerEntries

// The side drawer of the dashboards: a "User Menu" header over a white list of the sixteen
// entries, on the header background. Built anew every time it opens; it keeps nothing.
class PrimaryDrawer : public QFrame {
    Q_OBJECT
public:
    // Entries open on the navigator of navigationContext (the drawer itself when absent).
    explicit PrimaryDrawer(QObject *navigationContext = nullptr, QWidget *parent = nullptr);

    [[nodiscard]] QObject *navigationContext() const;

    // Lays a new drawer over the window of opener, at its left edge, behind a dimming barrier; a
    // tap beside it, the back action (Escape) or a chosen entry closes it.
    static PrimaryDrawer *open(QWidget *opener);

Q_SIGNALS:
    void entryChosen(const QString &uriPath);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QObject> m_context;
};
