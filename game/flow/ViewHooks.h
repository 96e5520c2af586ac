#pragma once
// Wires what the logic objects ask of the panels (the HUD's target slots, bands and
// drop switch; the short banners; the heart panels) to the view controllers. Once,
// after the hub is built.
void WireViewHooks();
