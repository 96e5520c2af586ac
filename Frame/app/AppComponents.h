#pragma once
// Registers DontDestoryOnLoadScript and IEnumeratorMgr with the component registry.
// Static libraries drop unreferenced registrars, so the app calls this once.
void LinkAppComponents();
