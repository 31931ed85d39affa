#pragma once

// Registers the object-map forms of the chart and report definition rows (JSON columns decoded
// into objects) under their class names. Called by registerConfigRecords.
void registerDefinitionObjectMaps();
