#include "core/document/form_header.h"

#include "core/metadata/entity_definition.h"

void FormHeader::enableSingleFormSubmission()
{
    if (entityDefinition)
        entityDefinition->singleFormSubmissionEnabled = true;
}
