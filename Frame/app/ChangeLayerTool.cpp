/*
 * Moves a transform tree to one layer by depth-first recursion, parent before children; null is
 * ignored.
 */
#include "Frame/app/ChangeLayerTool.h"

void ChangeLayerTool::ChangeLayer(tt::Transform* tran, int layer) {
  if (!tran) return;
  tt::GameObject* obj = tran->gameObject();
  if (obj->layer() == layer) return;
  obj->setLayer(layer);
  for (int i = 0; i < tran->childCount(); ++i) ChangeLayer(tran->GetChild(i), layer);
}
