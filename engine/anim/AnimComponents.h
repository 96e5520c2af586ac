#pragma once
// Registers "Animator", "ParticleSystem" and "TrailRenderer" with the component
// registry. Call once at start (static libraries drop unreferenced registrations).
namespace tt {
void LinkAnimComponents();
}
