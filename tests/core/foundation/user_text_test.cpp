/*
 * Checks how a notice's fixed lead and its variable detail are joined into one text, including
 * leads that bring their own separator and details that say nothing.
 */
#include "core/foundation/user_text.h"

#include <gtest/gtest.h>

namespace {

// A fixed lead meets its detail once: the joins users read in notices.
TEST(UserTextWithDetail, JoinsALeadAndItsDetailOnce)
{
    struct Case {
        const char *lead, *detail, *expected;
    };
    // An empty, blank or "null" detail counts as none, and the lead then loses its dangling " : "
    // or space but keeps a full stop. A lead with no separator of its own gets " : " before the
    // detail.
    const Case cases[] = {
        {"Error in completing last action : ", "boom", "Error in completing last action : boom"},
        {"Error in completing last action : ", "", "Error in completing last action"},
        {"Error in completing last action : ", "null", "Error in completing last action"},
        {"Error in completing the last action. ", "the record is locked", "Error in completing the last action. the record is locked"},
        {"Error in completing the last action. ", "  ", "Error in completing the last action."},
        {"Error in getting form data", "no reply", "Error in getting form data : no reply"},
        {"Items:\n", "two", "Items:\ntwo"},
        {"", "alone", "alone"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UserText::withDetail(QString::fromLatin1(c.lead), QString::fromLatin1(c.detail)),
                  QString::fromLatin1(c.expected))
            << c.lead << "|" << c.detail;
}

} // namespace
