#include "core/search/search_title.h"

#include "core/foundation/back_end_profile.h"
#include "core/foundation/capital_words.h"
#include "core/metadata/entity_definition.h"

QString searchTitleOf(const EntityDefinition &definition)
{
    QString text = definition.entityName ? *definition.entityName : definition.entityPath.value_or(QString());
    const bool sap = backend::profile(definition.entityType).family == backend::Family::sap;
    // SAP names carry their service path: keep the entity, without the article of its label.
    if (sap && text.contains(QLatin1Char('/'))) {
        text = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype article = text.indexOf(QStringLiteral("A "));
        if (article >= 0)
            text.remove(article, 2);
    }
    return foundation::getCapitalWords(text);
}
