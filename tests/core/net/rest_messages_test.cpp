#include "core/net/rest_messages.h"

#include <gtest/gtest.h>

TEST(RestMessages, KnownStatusesHaveTheirRowEveryOtherIsUnknown)
{
    EXPECT_EQ(RestMessages::findStatusMeaning(201).explanation,
              QStringLiteral("The request has been fulfilled and resulted in a new resource being created. "));
    EXPECT_EQ(RestMessages::findStatusMeaning(204).title, QStringLiteral("No Content"));
    EXPECT_EQ(RestMessages::findStatusMeaning(405).title, QStringLiteral("Method Not Allowed"));
    EXPECT_EQ(RestMessages::findStatusMeaning(409).title, QStringLiteral("Conflict"));
    for (int status : {0, 203, 206, 302, 412, 422, 502, 503}) {
        SCOPED_TRACE(status);
        EXPECT_EQ(RestMessages::findStatusMeaning(status),
                  (RestMessages::StatusMeaning{QStringLiteral("Unknown Error"),
                                               QStringLiteral("An unknown error has occurred. Contact the admin")}));
    }
}
