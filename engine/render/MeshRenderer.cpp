/*
 * Ties a mesh and a material to an object's transform and keeps itself listed with the Renderer
 * while enabled. Materials are shared until someone asks for a private one, which then takes the
 * shared one's place in the same field.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

void MeshRenderer::reflect(Reflector<MeshRenderer>& r) {
    r.field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::sharedMaterial)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows);
}

Material& MeshRenderer::material() {
    if (!privateMaterial_ || !sharedMaterial) {
        // Clones once; later calls return the same copy until a setter clears the flag.
        std::shared_ptr<Material> copy = sharedMaterial ? sharedMaterial->clone() : std::make_shared<Material>("Lit");
        copy->name = (sharedMaterial ? sharedMaterial->name : std::string("Default")) + " (Instance)";
        sharedMaterial = Asset<Material>{copy->name, copy};
        privateMaterial_ = true;
    }
    return *sharedMaterial;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
    // The name is read before m is moved from.
    std::string n = m ? m->name : std::string();
    sharedMaterial = Asset<Material>{n, std::move(m)};
    privateMaterial_ = false;
}

Material& MeshRenderer::drawMaterial() {
    if (sharedMaterial) return *sharedMaterial;
    // One instance serves every renderer without a material, so edits belong in material(), not
    // here.
    static Material fallback("Lit");
    return fallback;
}

Bounds MeshRenderer::bounds() {
    Bounds out;
    Mesh* m = drawMesh();
    if (!m) {
        out.min = out.max = transform().position();
        return out;
    }
    Bounds local = m->bounds();
    const Mat4& w = transform().localToWorldMatrix();
    Vec3 c = Vec3(w * Vec4(local.center(), 1));
    Vec3 e = local.size() * 0.5f;
    // Extent of the rotated box along each world axis.
    Vec3 we(0);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) we[i] += std::fabs(w[k][i]) * e[k];
    // Absolute matrix entries give the half extents: half sizes (1, 0.5, 0.5) turned 45 degrees
    // about y reach 0.707 + 0.354 = 1.06 along x.
    out.min = c - we;
    out.max = c + we;
    return out;
}

void MeshRenderer::OnEnable() { engine().service<Renderer>().addRenderer(this); }
void MeshRenderer::OnDisable() {
    // The Renderer may already be gone here, so it is looked up without being required.
    if (Renderer* r = engine().findService<Renderer>()) r->removeRenderer(this);
}

}  // namespace engine
