/*
 * Picks the signed-in instance for a document, first by the code or name its definition carries
 * and then by kind, and throws an explanation when neither gives exactly one answer.
 */
#include "core/form/document_instance.h"

#include "core/document/form_header.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/session/session_state.h"

#include <stdexcept>

namespace DocumentInstances {

std::shared_ptr<AppInstance> required(const FormHeader &document)
{
    const EntityDefinition *definition = document.entityDefinition.get();
    if (!definition)
        throw std::runtime_error("The document has no entity definition, so its instance is not known");
    const QList<std::shared_ptr<AppInstance>> &active = SessionState::instance().activeSessions;
    const std::optional<QString> &named = definition->entityInstanceCode;
    if (named) {
        for (const std::shared_ptr<AppInstance> &instance : active) {
            // The definition carries the menu path's instance name; codes are matched too.
            if (instance && (instance->instanceCode == named || instance->instanceName == named))
                return instance;
        }
    }
    std::shared_ptr<AppInstance> only;
    int count = 0;
    for (const std::shared_ptr<AppInstance> &instance : active) {
        // An entry equal to the last one counted is skipped, so a list of A, A gives a count of 1
        // and not an ambiguity.
        if (instance && instance->type == definition->entityType && instance.get() != only.get()) {
            only = instance;
            ++count;
        }
    }
    // This is also reached when the definition names an instance that was not found: a lone
    // instance of the kind is still used.
    if (count == 1)
        return only;
    const QString kind = definition->entityType ? toValue(*definition->entityType) : QStringLiteral("unknown");
    QString why = count == 0
        ? QStringLiteral("No %1 instance is signed in, so the record cannot be reached").arg(kind)
        : QStringLiteral("%1 %2 instances are signed in and the record does not say which one it belongs to").arg(count).arg(kind);
    // The failed name goes in front of the reason, so the message tells both why the name and why
    // the kind gave no instance.
    if (named && !named->isEmpty())
        why = QStringLiteral("The instance %1 is not signed in. ").arg(*named) + why;
    throw std::runtime_error(why.toStdString());
}

} // namespace DocumentInstances
