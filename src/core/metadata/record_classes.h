#pragma once

// Makes sure every record class of the local tables is known to the class-name registry.
// Record classes register themselves from their own .cpp, but pontum_core is a static library:
// a class that the program reaches only by name would be dropped by the linker and never
// register. The application calls this once at start.
void registerRecordClasses();
