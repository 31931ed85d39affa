/*
 * Maps an HTTP status code to a short title and an explanation through one fixed switch, keeping
 * no state between calls.
 */
#include "core/net/rest_messages.h"

namespace RestMessages {

// Codes are matched exactly, not by their hundreds: 206 and 503 both reach the default branch, as
// do 0 and negative numbers. The result is text to show, so success has to be judged from the code
// itself.
StatusMeaning findStatusMeaning(int statusCode)
{
    switch (statusCode) {
    case 200:
        // The two texts are filled by position, title first and explanation second; a new case
        // must keep that order.
        return {QStringLiteral("OK"),
                QStringLiteral("The request was successfully completed. A 200 status is returned for a successful GET method")};
    case 201:
        return {QStringLiteral("Created"),
                QStringLiteral("The request has been fulfilled and resulted in a new resource being created. ")};
    case 202:
        return {QStringLiteral("Accepted"),
                QStringLiteral("The request has been accepted for processing, but the processing has not been completed.")};
    case 204:
        // Adjacent literals are joined without a separator, so the blank that ends the first piece
        // is what keeps "is" and "typically" apart.
        return {QStringLiteral("No Content"),
                QStringLiteral("Operation succeeded and there is no content to send in the response body. This is "
                               "typically sent on successful Update/Delete Operation.")};
    case 400:
        return {QStringLiteral("Bad Request"),
                QStringLiteral("The request could not be processed because it contains missing or invalid information "
                               "(such as, a validation error on an input field, a missing required value, and so on")};
    case 401:
        return {QStringLiteral("Unauthorized"),
                QStringLiteral("The request is not authorized. The authentication credentials included with this "
                               "request are missing or invalid.")};
    case 403:
        return {QStringLiteral("Forbidden"), QStringLiteral("The request operation is not supported")};
    case 404:
        return {QStringLiteral("Not Found"), QStringLiteral("The request includes a resource URI that does not exist.")};
    case 405:
        return {QStringLiteral("Method Not Allowed"),
                QStringLiteral("The HTTP verb specified in the request (DELETE, GET, POST, PUT) is not supported on "
                               "this resource, or the method requires a filter, which was not provided.")};
    // Two different causes share this code, so the explanation names both the version mismatch and
    // the duplicate.
    case 409:
        return {QStringLiteral("Conflict"),
                QStringLiteral("Either the version number does not match, or a duplicate resource was requested and "
                               "cannot be recreated.")};
    case 500:
        return {QStringLiteral("Internal Server Error"),
                QStringLiteral("The server encountered an unexpected condition that prevented it from fulfilling the "
                               "request.")};
    // Gives every code without a case of its own a title and an explanation, so a caller never
    // gets an empty meaning.
    default:
        return {QStringLiteral("Unknown Error"), QStringLiteral("An unknown error has occurred. Contact the admin")};
    }
}

} // namespace RestMessages
