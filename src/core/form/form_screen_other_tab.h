#pragma once

#include "core/form/show_form_cubit.h"

#include <QString>

#include <functional>
#include <memory>

class AppInstance;
class FormHeader;

// Loads the document of a child tab of an open form the first time the tab is shown: a child that
// already holds data (under the tab's full name, else its shown title) is answered as it is;
// otherwise its data is fetched from the back end into it, its after-get script runs and its
// select lists are filled. A parent without child forms or entity definition, and a tab without a
// child document, answer none without asking the back end.
class FormScreenOtherTabLoader : public ChildTabLoader {
public:
    // What fetches a child's data; by default the cloud form-data loader. Tests give their own.
    using Fetch = std::function<QCoro::Task<Value>(std::shared_ptr<FormHeader> parent,
                                                   std::shared_ptr<FormHeader> child, QString childName,
                                                   std::shared_ptr<AppInstance> appInstance)>;

    FormScreenOtherTabLoader();
    explicit FormScreenOtherTabLoader(Fetch fetch);

    QCoro::Task<std::shared_ptr<FormHeader>> getDataForOthersTab(std::shared_ptr<AppInstance> appInstance,
                                                                std::shared_ptr<FormHeader> formHeader,
                                                                FormViewMode formViewMode,
                                                                FormTabTitle formTabTitle) override;

    // The entity name the back end knows the child by: "A_" + name for SAP S/4HANA Cloud, the
    // parent's path, "-" and the name for Oracle Cloud, the name itself otherwise.
    [[nodiscard]] static QString childEntityName(const FormHeader &parent, const FormTabTitle &tab);

private:
    static QCoro::Task<std::shared_ptr<FormHeader>> load(Fetch fetch, std::shared_ptr<AppInstance> appInstance,
                                                         std::shared_ptr<FormHeader> parent, FormViewMode mode,
                                                         FormTabTitle tab);
    Fetch m_fetch;
};
