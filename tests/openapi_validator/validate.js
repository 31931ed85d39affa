// Validates each OpenAPI document named on the command line against the OpenAPI schema
// and its rules (unique operation ids, resolvable references, path parameters). Prints one line
// per file; exits 1 when any is invalid. Used by the generation tests only.
'use strict';
const SwaggerParser = require('@apidevtools/swagger-parser');

async function main() {
  let failed = false;
  for (const file of process.argv.slice(2)) {
    try {
      const api = await SwaggerParser.validate(file);
      console.log(`valid ${file} (openapi ${api.openapi})`);
    } catch (e) {
      failed = true;
      console.log(`invalid ${file}: ${e.message}`);
    }
  }
  process.exit(failed ? 1 : 0);
}

main();
