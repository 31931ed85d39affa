#pragma once

#include "core/connectors/rest_response.h"
#include "core/foundation/value.h"
#include "core/metadata/list_data_element.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppInstance;
class EntityDefinition;
class FormHeader;
class MenuFormField;
class TextController;

// The working data of the one test case an open test screen shows, shared by its top row and
// panels. The type, endpoint and resource texts are the case form's own field texts when the form
// has those fields, so what is typed on the test screen is at once the form's value.
class BizTestCaseData {
public:
    BizTestCaseData(std::shared_ptr<AppInstance> appInstance, std::shared_ptr<EntityDefinition> entityDefinition,
                    std::shared_ptr<FormHeader> formHeader);

    std::shared_ptr<AppInstance> appInstance; // absent: the request goes to the typed address
    std::optional<std::vector<ListDataElement>> dataElementList; // the answer's items as a tree
    std::optional<std::vector<ListDataElement>> logElementList;  // the answer's status information
    std::shared_ptr<TextController> requestTypeController;
    std::shared_ptr<TextController> endPointController;
    std::shared_ptr<TextController> resourcePathController;
    std::shared_ptr<TextController> responseTextController;
    std::shared_ptr<TextController> bodyController;
    std::shared_ptr<MenuFormField> menuPathField; // the "EntityPath" choice, writing the resource path
    std::shared_ptr<FormHeader> formHeader;
    std::optional<Value> items; // the answer's rows (a list) or absent
    std::optional<std::vector<Value>> validationRows;
    std::optional<std::vector<Value>> headerRows;
    std::shared_ptr<EntityDefinition> entityDefinition;
    QColor tabColor = QColor(0xFF, 0xAB, 0x40); // orange accent
    double panelHeight = 350.0;
    std::optional<RestResponse> response; // the last answer received
    QString lastRequest;                  // "GET <address>" of the request behind `response`
};
