#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/form_action.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class AppInstance;
class EntityDefinition;
class FormHeader;
class GenericFormField;
class MenuFormField;
class MenuPath;
class Page;
class QComboBox;
class QLineEdit;
class QScrollArea;
class QToolButton;
class SearchScreenActions;
class WrapLayout;

struct EntitySearchSetup {
    std::optional<bool> isCloud;
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<AppInstance> appInstance;
    // Inside the search dialog: a close button in the title bar, no dock, and the dialog closes once
    // a search opened its results.
    bool embedded = false;
};

// The search form of one entity: a control per stored field (grouped in panels), the sort, page
// size and display-type controls, the "Search" and "View" bar, and the title bar's menu. The form
// is read and run by SearchScreenActions; one search runs at a time.
class EntitySearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit EntitySearchScreen(EntitySearchSetup setup, QWidget *parent = nullptr);
    ~EntitySearchScreen() override;

    [[nodiscard]] const std::shared_ptr<FormHeader> &formHeader() const { return m_formHeader; }
    [[nodiscard]] const std::shared_ptr<FormHeader> &criteriaFormHeader() const { return m_criteria; }
    [[nodiscard]] const std::shared_ptr<SearchScreenActions> &actions() const { return m_actions; }
    [[nodiscard]] QList<GenericFormField *> controls() const { return m_controls; }
    [[nodiscard]] QStringList menuEntries() const;
    [[nodiscard]] bool isSearching() const { return m_searching; }
    [[nodiscard]] Page *page() const { return m_page; }

    // The bar's presses and the menu's entries (tests await them; the buttons detach them).
    QCoro::Task<> search();
    QCoro::Task<> view();
    QCoro::Task<> runMenuEntry(FormAction action);
    // Loads the lists of the select controls and, when any came, draws the form again with them.
    // One preparation runs at a time.
    QCoro::Task<> prepareLists();
    void clearSearchCriteria();
    void clearSearchResult(bool withMessage = true);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> press(bool fromServer);
    void prepareFields();
    void buildForm();
    QWidget *makeControl(const std::shared_ptr<MenuFormField> &field, int position);
    QWidget *makeExtras();
    QWidget *makeSearchBar();
    void fitControls();
    [[nodiscard]] bool formIsValid() const;

    EntitySearchSetup m_setup;
    std::shared_ptr<FormHeader> m_formHeader;
    std::shared_ptr<FormHeader> m_criteria;
    std::shared_ptr<SearchScreenActions> m_actions;
    std::vector<std::shared_ptr<MenuFormField>> m_fields;
    std::vector<std::shared_ptr<MenuFormField>> m_extraFields;
    QList<GenericFormField *> m_controls;
    QList<QWidget *> m_flowItems;
    Page *m_page = nullptr;
    AppBar *m_appBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QComboBox *m_displayType = nullptr;
    QLineEdit *m_perPage = nullptr;
    bool m_searching = false;
    bool m_preparing = false;
    bool m_wide = true;
};
