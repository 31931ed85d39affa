#include "core/foundation/user_text.h"

namespace UserText {
namespace {

QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

} // namespace

bool isEmptyDetail(const QString &detail)
{
    const QString trimmed = detail.trimmed();
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

QString withDetail(const QString &lead, const QString &detail)
{
    QString head = withoutTrailingBlanks(lead);
    if (isEmptyDetail(detail)) {
        if (head.endsWith(QLatin1Char(':')))
            head = withoutTrailingBlanks(head.chopped(1));
        return head;
    }
    const QString body = detail.trimmed();
    if (head.isEmpty() || head.endsWith(QLatin1Char('\n')))
        return head + body;
    if (head.endsWith(QLatin1Char(':')) || head.endsWith(QLatin1Char('.')))
        return head + QLatin1Char(' ') + body;
    return head + QStringLiteral(" : ") + body;
}

} // namespace UserText
