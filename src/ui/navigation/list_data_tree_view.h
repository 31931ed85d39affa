#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/list_data_element.h"

#include <QTreeWidget>

#include <functional>
#include <optional>
#include <vector>

// A decoded answer as an indented list: a parent row opens to its elements (closed at first), a
// leaf or an unexpanded list shows its name and value as selectable text. Rows alternate their
// background; each level is indented by 36.
class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    using OnElement = std::function<void(qint64 sequence)>;

    TreeView(const std::vector<ListDataElement> &elements, std::optional<InputType> inputKind = InputType::text,
             OnElement onElement = {}, QWidget *parent = nullptr);

    static constexpr int kIndentPerLevel = 36;

private:
    void addElements(QTreeWidgetItem *under, const std::vector<ListDataElement> &elements);
    OnElement m_onElement;
};
