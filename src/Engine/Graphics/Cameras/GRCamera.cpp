#include "Engine/Graphics/Cameras/GRCamera.h"

void GRCamera::Init(u32) {}

bool GRCamera::Update()
{
    return true;
}
