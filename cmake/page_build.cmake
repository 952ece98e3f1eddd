# Builds the page with Vite and compiles its output, Brotli-compressed, into a C++ source.
find_program(NODE_EXECUTABLE node REQUIRED)
find_program(NPM_EXECUTABLE npm REQUIRED)

function(tolve_embed_page generated_source)
  set(page_dir ${PROJECT_SOURCE_DIR}/page)
  set(dist_dir ${CMAKE_BINARY_DIR}/page/dist)
  set(stamp ${CMAKE_BINARY_DIR}/page/dist.stamp)

  # Only the page's own folders: globbing node_modules would make every build slow.
  file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS
    ${page_dir}/bridge/* ${page_dir}/editor/* ${page_dir}/workspace/* ${page_dir}/views/*
    ${page_dir}/tools/* ${page_dir}/styles/* ${page_dir}/public/* ${page_dir}/find/*
    ${page_dir}/sidebar/* ${page_dir}/outline/* ${page_dir}/export/* ${page_dir}/log/* ${page_dir}/service/*)
  list(FILTER page_sources EXCLUDE REGEX "\\.test\\.tsx?$")
  list(APPEND page_sources
    ${page_dir}/index.html ${page_dir}/main.tsx ${page_dir}/vite.config.ts
    ${page_dir}/tsconfig.json ${page_dir}/package.json ${page_dir}/package-lock.json)

  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${page_dir} -DNPM=${NPM_EXECUTABLE}
            -P ${PROJECT_SOURCE_DIR}/cmake/npm_ci_if_needed.cmake
    COMMAND ${NPM_EXECUTABLE} exec --no -- vite build --logLevel warn --outDir ${dist_dir} --emptyOutDir
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    WORKING_DIRECTORY ${page_dir}
    DEPENDS ${page_sources}
    COMMENT "Building the page"
    VERBATIM)

  add_custom_command(
    OUTPUT ${generated_source}
    COMMAND ${NODE_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/embed_assets.mjs ${dist_dir} ${generated_source}
    DEPENDS ${stamp} ${PROJECT_SOURCE_DIR}/cmake/embed_assets.mjs
    COMMENT "Compressing the page into the binary"
    VERBATIM)
endfunction()
