#pragma once

#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class EntityDefinition;
class FormHeader;
class FormHeaderBloc;
class FormHeaderServiceInterface;
class MenuFormField;
class MenuPath;

// The per-document override of a post target: turns the selected rows into the lines of the
// transaction the target posts (the business-rules area implements it).
class PostOverride {
public:
    virtual ~PostOverride() = default;
    // The payload lines, or absent when the target has no override or it produced none.
    // `document` is the new document of the post target.
    virtual QCoro::Task<std::optional<std::vector<Value>>> override(std::shared_ptr<FormHeader> document,
                                                                    std::optional<Value> mappedRowData, Value selection,
                                                                    std::shared_ptr<EntityDefinition> sourceDefinition) = 0;
};

namespace PostOverrides {
// Installs the override (not owned; null: no target has one). Answers the previous one.
PostOverride *set(PostOverride *postOverride);
[[nodiscard]] PostOverride *get();
} // namespace PostOverrides

// A new document of a post target whose lines are the rows selected in a search result: the target
// menu path, the rows mapped onto its fields with their defaults, the target's override, the
// document's other tabs and their lines, and the lists of values preloaded. The form controller is
// answered in its initial state; the caller adds the create event and opens the form.
namespace PostFormBuilder {

inline const QString kPostTargetMissing = QStringLiteral("Post target not configured");
inline const QString kPreparationRunning =
    QStringLiteral("A document is already being prepared. Open it before preparing the next one");
inline const QString kFetchingRelated = QStringLiteral("Fetching all related data...");

// The controller of the new document, or null when nothing can be prepared: no post target
// ("Post target not configured"), another preparation still running, or a step that failed. Every
// failure is shown to the user in a message dialog on `context`; the progress sheet opened while
// the related data are fetched is closed on every path. `selection` is a list of row maps, or a
// single row map (which then stands for the selected row wherever one is needed).
QCoro::Task<std::shared_ptr<FormHeaderBloc>> createFormHeaderDetailsForPost(
    std::shared_ptr<AppInstance> appInstance, QObject *context, std::shared_ptr<EntityDefinition> sourceDefinition,
    std::shared_ptr<MenuPath> sourceMenuPath, Value selection);

// The post target's menu path with its form fields; cached by kind and target. Throws
// std::runtime_error (kPostTargetMissing) when no code or address names a target, or none is stored;
// nothing is cached then.
QCoro::Task<std::shared_ptr<MenuPath>> getPostMenuPathDetails(std::shared_ptr<EntityDefinition> sourceDefinition,
                                                              std::shared_ptr<MenuPath> sourceMenuPath);

// The lines of a selection for the target's fields: one per row (view names "vvX" and plain names
// tried, a row holding only a field's source name gives that value, token values replaced by the
// field's default), one from the first row for a single-entity post, one from a single row map.
[[nodiscard]] std::vector<Value> linesFromSelection(const Value &selection, const EntityDefinition &target,
                                                    bool singleEntityForPost, const std::shared_ptr<AppInstance> &instance);

// The default value of a field put into a line: tokens resolved, "{{field}}" placeholders kept for
// the form to fill, plain texts as they are.
void updateWithDefaultValue(const MenuFormField &field, const QString &fieldName, Value &line,
                            const std::shared_ptr<AppInstance> &instance);

// The child tab links of a document: one per child document, in tab order.
[[nodiscard]] Value getChildButtonLinks(const FormHeader &document);

} // namespace PostFormBuilder
