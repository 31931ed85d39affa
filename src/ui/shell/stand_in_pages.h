#pragma once

// Registers a simple page for every screen name the shell opens whose real screen is not there
// yet, so every navigation road already leads somewhere. A real screen registered later under the
// same name replaces its stand-in.
void registerStandInPages();
