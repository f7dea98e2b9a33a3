# Windows, main loop, renderer, textures, framebuffers, shaders, meshes.
