#include "core/lov/lov_entity.h"

QString LovEntity::toString() const
{
    const QString kind = lovEntityType ? toFullText(*lovEntityType) : QStringLiteral("null");
    return QStringLiteral("LovEntity{formFieldName: ") + formFieldName + QStringLiteral(", formFieldLabel: ")
           + formFieldLabel + QStringLiteral(", dbFieldName: ") + dbFieldName + QStringLiteral(", entityPath: ")
           + entityPath + QStringLiteral(", lovEntityType: ") + kind + QStringLiteral(", entityPathCode: ")
           + entityPathCode.value_or(QStringLiteral("null")) + QLatin1Char('}');
}
