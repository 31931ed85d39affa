/*
 * Turns the long write now holding the database, if there is one, into the sentence that refuses
 * leaving.
 */
#include "core/shell/leaving_while_writing.h"

#include "core/db/long_write.h"

namespace LeavingWhileWriting {

std::optional<QString> refusal()
{
    const std::optional<QString> writing = LongWrite::heldFor();
    if (!writing)
        return std::nullopt;
    return LongWrite::busyText(*writing) + QStringLiteral(" Leaving now would undo it.");
}

} // namespace LeavingWhileWriting
