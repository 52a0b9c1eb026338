/*
 * Enters the module's component types in TypeRegistry and sets up the three asset loaders, keeping
 * no state of its own; a component class added to engine/render must join the list to be
 * registered here.
 */
#include "engine/render/RenderModule.h"

#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

void RenderModule::registerAll() {
    TypeRegistry::add<Camera, CameraBrain, Light, MeshRenderer, ParticleSystem, SkinnedMeshRenderer, VirtualCamera>();
    Material::registerLoader();
    Mesh::registerLoader();
    Texture::registerLoader();
}

}  // namespace engine
